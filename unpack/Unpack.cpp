// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack/Unpack.h"

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "card/CardPlan.h"
#include "platform/Descriptor.h"
#include "platform/FatNames.h"
#include "platform/ReadWrite.h"

namespace orvandel::unpack {

namespace {

namespace fs = std::filesystem;
using platform::Descriptor;
using platform::PrintableName;

constexpr std::size_t kReadBlock = 1 << 20;
// Folders kept open while files are written into them; past it they are walked again.
constexpr std::size_t kOpenFolders = 64;

[[noreturn]] void Refuse(const std::string& text) { throw UnpackFailed(text); }

// One entry of the listing, checked.
struct Listed {
  std::string name;                // as stored, for messages
  std::vector<std::string> parts;  // its place below the folder unpacked into
  bool folder = false;
  std::uint64_t size = 0;
  bool sparse = false;
  std::optional<timespec> modified;
  bool skipped = false;  // the root, or the one top folder taken off
};

// The reading of an archive through libarchive's C interface.
class Archive {
 public:
  explicit Archive(const std::string& path) : path_(path) {
    if (!archive_) Refuse("Cannot read " + Named() + ": out of memory");
    archive_read_support_filter_all(Get());
    archive_read_support_format_all(Get());
    if (archive_read_open_filename(Get(), path.c_str(), kReadBlock) != ARCHIVE_OK) Damaged();
  }

  // The next entry, or nullptr at the end.
  archive_entry* Next() {
    archive_entry* entry = nullptr;
    const int result = archive_read_next_header(Get(), &entry);
    if (result == ARCHIVE_EOF) return nullptr;
    if (result < ARCHIVE_WARN) Damaged();
    return entry;
  }
  // The next block of the current entry's data; false at its end.
  bool Block(const void*& data, std::size_t& size, la_int64_t& offset) {
    const int result = archive_read_data_block(Get(), &data, &size, &offset);
    if (result == ARCHIVE_EOF) return false;
    if (result < ARCHIVE_WARN) Damaged();
    return true;
  }
  [[noreturn]] void Damaged() const {
    const char* why = archive_error_string(Get());
    Refuse(Named() + " cannot be read: " + (why ? why : "it is damaged"));
  }
  std::string Named() const { return PrintableName(fs::path(path_).filename().string()); }
  archive* Get() const { return archive_.get(); }

 private:
  std::string path_;
  // Freed also where the constructor refuses.
  std::unique_ptr<archive, int (*)(archive*)> archive_{archive_read_new(), archive_read_free};
};

std::string EncryptedText(const std::string& name) {
  return PrintableName(name) + " is encrypted: unpack the archive with its password first";
}

// The entry's place below the folder, refused where it leads out of it or FAT cannot hold it.
Listed Check(archive_entry* entry) {
  Listed listed;
  const char* name = archive_entry_pathname(entry);
  if (!name) name = archive_entry_pathname_utf8(entry);
  if (!name) Refuse("An entry of the archive has no name that can be read");
  listed.name = name;
  const std::string shown = PrintableName(listed.name);
  const std::string_view whole = listed.name;
  // "\" parts folders too: archives made on DOS and Windows use it.
  const bool absolute = !whole.empty() && (whole[0] == '/' || whole[0] == '\\');
  const bool drive = whole.size() >= 2 && whole[1] == ':' &&
                     ((whole[0] >= 'A' && whole[0] <= 'Z') || (whole[0] >= 'a' && whole[0] <= 'z'));
  if (absolute || drive) Refuse(shown + " leads out of the folder it would be unpacked into");
  std::size_t at = 0;
  while (at <= whole.size()) {
    const std::size_t end = std::min(whole.find_first_of("/\\", at), whole.size());
    const std::string_view part = whole.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") Refuse(shown + " leads out of the folder it would be unpacked into");
    if (const auto refused = platform::FatNameRefusal(part)) {
      Refuse(part == whole ? *refused : shown + ": " + *refused);
    }
    listed.parts.emplace_back(part);
  }
  if (archive_entry_is_encrypted(entry)) Refuse(EncryptedText(listed.name));
  if (archive_entry_hardlink(entry)) Refuse(shown + " is a hard link, which FAT cannot hold");
  switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
      break;
    case AE_IFDIR:
      listed.folder = true;
      break;
    case AE_IFLNK:
      Refuse(shown + " is a symbolic link, which FAT cannot hold");
    default:
      Refuse(shown + " is a device, FIFO or socket, not a file");
  }
  if (archive_entry_size_is_set(entry)) {
    const la_int64_t size = archive_entry_size(entry);
    listed.size = size > 0 ? static_cast<std::uint64_t>(size) : 0;
  }
  if (!listed.folder && listed.size > kLargestFile) {
    Refuse(shown + " is larger than 4 GiB - 1 bytes, the most a FAT file holds");
  }
  listed.sparse = archive_entry_sparse_count(entry) > 0;
  if (archive_entry_mtime_is_set(entry)) {
    listed.modified = timespec{archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)};
  }
  if (listed.parts.empty()) listed.skipped = true;  // the root itself
  return listed;
}

std::string Joined(const std::vector<std::string>& parts, std::size_t count) {
  std::string path;
  for (std::size_t i = 0; i < count; ++i) path += (i ? "/" : "") + parts[i];
  return path;
}

// Where every entry lies in one top folder, its content goes to the folder's top; the top
// folder's own time, where stored, is the folder's.
std::optional<timespec> TakeOffTopFolder(std::vector<Listed>& entries) {
  const std::string* top = nullptr;
  bool inside = false;
  for (const Listed& entry : entries) {
    if (entry.skipped) continue;
    if (!top) top = &entry.parts[0];
    if (entry.parts[0] != *top || (entry.parts.size() == 1 && !entry.folder)) return {};
    inside = inside || entry.parts.size() > 1;
  }
  if (!top || !inside) return {};
  std::optional<timespec> modified;
  for (Listed& entry : entries) {
    if (entry.skipped) continue;
    entry.parts.erase(entry.parts.begin());
    if (entry.parts.empty()) {
      entry.skipped = true;
      if (entry.modified) modified = entry.modified;
    }
  }
  return modified;
}

// Two names FAT takes for one, a file that is a folder too, a file twice.
void CheckClashes(const std::vector<Listed>& entries) {
  struct Seen {
    std::string path;
    bool folder;
    bool listed;  // an entry of its own, not only a folder on the way
  };
  std::map<std::string, Seen> seen;
  for (const Listed& entry : entries) {
    if (entry.skipped) continue;
    std::string folded;
    for (std::size_t i = 0; i < entry.parts.size(); ++i) {
      // Appended piece by piece: GCC 12 at -O3 takes a literal joined in front for an overlap.
      if (i) folded += '/';
      folded += platform::FatFolded(entry.parts[i]);
      const bool last = i + 1 == entry.parts.size();
      const Seen now{Joined(entry.parts, i + 1), !last || entry.folder, last};
      const auto [it, added] = seen.emplace(folded, now);
      if (added) continue;
      const Seen& before = it->second;
      if (before.path != now.path) {
        Refuse(PrintableName(before.path) + " and " + PrintableName(now.path) +
               " differ only in case, which FAT does not tell apart");
      }
      if (before.folder != now.folder) {
        Refuse(PrintableName(now.path) + " is both a file and a folder in the archive");
      }
      if (!now.folder && before.listed && now.listed) {
        Refuse(PrintableName(now.path) + " is in the archive twice");
      }
      if (now.listed) it->second.listed = true;
    }
  }
}

std::string SystemText(int error) { return std::strerror(error); }

using HookFn = std::function<void()>;

// The folder an unpack writes into, beside the target, and everything written below it, which
// goes again unless the unpack comes to its end.
class HiddenFolder {
 public:
  HiddenFolder(int parent, const UnpackOptions& options) : parent_(parent), options_(options) {
    platform::RandomLetters random;
    Hook();
    made_ = platform::MakeHeld(parent, kUnpackShape, platform::EntryKind::Folder, 0777, random);
    if (made_.error) Refuse("Cannot make a folder to unpack into: " + SystemText(made_.error));
  }
  ~HiddenFolder() {
    open_.clear();
    if (!kept_) platform::RemoveTree(parent_, made_.name);
  }
  HiddenFolder(const HiddenFolder&) = delete;
  HiddenFolder& operator=(const HiddenFolder&) = delete;

  int Fd() const { return made_.fd.get(); }
  const std::string& Name() const { return made_.name; }
  void Keep() { kept_ = true; }
  void Hook() const {
    if (options_.beforeWrite) options_.beforeWrite();
  }

  // The folder of parts' first count parts, made where it is not there yet.
  int Folder(const std::vector<std::string>& parts, std::size_t count) {
    if (count == 0) return Fd();
    const std::string path = Joined(parts, count);
    if (const auto it = open_.find(path); it != open_.end()) return it->second.get();
    const int above = Folder(parts, count - 1);
    const std::string& name = parts[count - 1];
    Hook();
    if (::mkdirat(above, name.c_str(), 0777) != 0 && errno != EEXIST) {
      Refuse("Cannot make the folder " + PrintableName(path) + ": " + SystemText(errno));
    }
    Descriptor fd(::openat(above, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) Refuse("Cannot open the folder " + PrintableName(path) + ": " + SystemText(errno));
    if (open_.size() >= kOpenFolders) open_.clear();
    return open_.emplace(path, std::move(fd)).first->second.get();
  }

 private:
  int parent_;
  const UnpackOptions& options_;
  platform::MadeEntry made_;
  std::map<std::string, Descriptor> open_;
  bool kept_ = false;
};

void SetTime(int dir, const std::string& name, const std::optional<timespec>& modified) {
  if (!modified) return;
  const timespec times[2] = {*modified, *modified};
  ::utimensat(dir, name.c_str(), times, AT_SYMLINK_NOFOLLOW);  // a time not kept is no loss
}

struct Target {
  fs::path parentPath;
  std::vector<fs::path> missing;  // the folders above it to make, the outermost first
  Descriptor parent;              // once made
  std::string name;
  bool existed = false;  // an empty folder, which the unpack takes the place of
  std::string shown;     // as given, for messages
  struct statvfs space {};
  std::uint64_t free = 0;
};

bool IsEmptyFolder(int parent, const std::string& name, const std::string& shown) {
  const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (!dir) {
    if (fd >= 0) ::close(fd);
    Refuse("Cannot unpack into " + shown + ": " + SystemText(errno));
  }
  bool empty = true;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      empty = false;
      break;
    }
  }
  ::closedir(dir);
  return empty;
}

void OpenParent(Target& target) {
  target.parent.Reset(::open(target.parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!target.parent) {
    Refuse("Cannot open " + PrintableName(target.parentPath.string()) + ": " + SystemText(errno));
  }
}

// Where the folder goes, and the free space there, before anything is made.
Target FindTarget(const std::string& folder) {
  Target target;
  target.shown = PrintableName(folder);
  fs::path path = fs::absolute(fs::path(folder)).lexically_normal();
  if (!path.has_filename()) path = path.parent_path();
  if (path == path.root_path()) Refuse("Cannot unpack into " + target.shown);
  target.name = path.filename().string();
  target.parentPath = path.parent_path();
  fs::path existing = target.parentPath;
  struct stat status {};
  while (::stat(existing.c_str(), &status) != 0) {
    if (errno != ENOENT || existing == existing.root_path()) {
      Refuse("Cannot unpack into " + target.shown + ": " + SystemText(errno));
    }
    target.missing.insert(target.missing.begin(), existing);
    existing = existing.parent_path();
  }
  if (!S_ISDIR(status.st_mode)) {
    Refuse("Cannot unpack into " + target.shown + ": " + SystemText(ENOTDIR));
  }
  if (::statvfs(existing.c_str(), &target.space) == 0) {
    target.free = std::uint64_t(target.space.f_bavail) * target.space.f_frsize;
  }
  if (!target.missing.empty()) return target;
  OpenParent(target);
  if (::fstatat(target.parent.get(), target.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) Refuse("Cannot unpack into " + target.shown + ": " + SystemText(errno));
    return target;
  }
  if (!S_ISDIR(status.st_mode)) Refuse(target.shown + " is there and is not a folder");
  if (!IsEmptyFolder(target.parent.get(), target.name, target.shown)) {
    Refuse(target.shown + " holds files: unpack into a new or an empty folder");
  }
  target.existed = true;
  return target;
}

// The folders made above the target, which go again, where still empty, unless the unpack
// comes to its end.
class ParentsMade {
 public:
  ParentsMade(Target& target, const HookFn& hook) {
    // A constructor that throws runs no destructor: what it made so far is taken back here.
    try {
      for (const fs::path& folder : target.missing) {
        hook();
        if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
          Refuse("Cannot make " + PrintableName(folder.string()) + ": " + SystemText(errno));
        }
        made_.push_back(folder);
      }
      if (!target.parent) OpenParent(target);
    } catch (...) {
      TakeBack();
      throw;
    }
  }
  ~ParentsMade() {
    if (!kept_) TakeBack();
  }
  ParentsMade(const ParentsMade&) = delete;
  ParentsMade& operator=(const ParentsMade&) = delete;
  void Keep() { kept_ = true; }

 private:
  void TakeBack() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) ::rmdir(it->c_str());
  }

  std::vector<fs::path> made_;
  bool kept_ = false;
};

}  // namespace

Unpacked Unpack(const std::string& archive, const std::string& folder,
                const UnpackOptions& options) {
  // The listing first: whatever it shows refuses the archive before anything is written.
  std::vector<Listed> entries;
  {
    Archive listing(archive);
    while (archive_entry* entry = listing.Next()) entries.push_back(Check(entry));
    // Where the format tells only of the whole archive.
    if (archive_read_has_encrypted_entries(listing.Get()) > 0) {
      Refuse(listing.Named() + " is encrypted: unpack the archive with its password first");
    }
  }
  const std::optional<timespec> topModified = TakeOffTopFolder(entries);
  CheckClashes(entries);
  std::uint64_t total = 0;
  std::size_t files = 0;
  for (const Listed& entry : entries) {
    if (entry.skipped || entry.folder) continue;
    total += entry.size;
    ++files;
  }
  if (files == 0) Refuse(PrintableName(fs::path(archive).filename().string()) + " holds no file");

  Target target = FindTarget(folder);
  const std::uint64_t free = target.free;
  const auto tooMuch = [&](std::uint64_t bytes) {
    // A file system that tells no space is not held to any.
    return target.space.f_blocks > 0 && bytes > free;
  };
  if (tooMuch(total)) {
    Refuse("The archive's files come to " + card::ByteText(total) + "; where " + target.shown +
           " lies there is " + card::ByteText(free) + " free");
  }
  const HookFn hook = [&] {
    if (options.beforeWrite) options.beforeWrite();
  };
  ParentsMade parents(target, hook);
  const int parent = target.parent.get();

  platform::RemoveLeftovers(parent, kUnpackShape, platform::EntryKind::Folder);
  HiddenFolder hidden(parent, options);
  Unpacked result;
  std::vector<const Listed*> folders;
  Archive reading(archive);
  std::size_t index = 0;
  for (archive_entry* entry; (entry = reading.Next()); ++index) {
    if (index >= entries.size() || entries[index].name != archive_entry_pathname(entry)) {
      Refuse(reading.Named() + " changed while it was unpacked");
    }
    const Listed& listed = entries[index];
    if (listed.skipped) continue;
    const std::string shown = PrintableName(Joined(listed.parts, listed.parts.size()));
    if (listed.folder) {
      hidden.Folder(listed.parts, listed.parts.size());
      folders.push_back(&listed);
      continue;
    }
    const int dir = hidden.Folder(listed.parts, listed.parts.size() - 1);
    hidden.Hook();
    Descriptor file(::openat(dir, listed.parts.back().c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file) Refuse("Cannot write " + shown + ": " + SystemText(errno));
    std::uint64_t end = 0;
    off_t at = 0;  // the file's own offset
    const void* data = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    while (reading.Block(data, size, offset)) {
      if (options.cancelled && options.cancelled()) {
        result.cancelled = true;
        return result;
      }
      if (offset < 0) reading.Damaged();
      end = std::max(end, std::uint64_t(offset) + size);
      result.bytes += size;
      // A header may say less than the data holds: the bytes as they come are counted too.
      if (end > kLargestFile) {
        Refuse(shown + " is larger than 4 GiB - 1 bytes, the most a FAT file holds");
      }
      if (tooMuch(result.bytes)) {
        Refuse(shown + " holds more than the archive said: the files come to more than the " +
               card::ByteText(free) + " free where " + target.shown + " lies");
      }
      hidden.Hook();
      // A sparse file's blocks come with holes between them.
      if (offset != at && ::lseek(file.get(), offset, SEEK_SET) < 0) {
        Refuse("Cannot write " + shown + ": " + SystemText(errno));
      }
      if (const int error = platform::WriteAll(file.get(), static_cast<const char*>(data), size)) {
        Refuse("Cannot write " + shown + ": " + SystemText(error));
      }
      at = offset + static_cast<off_t>(size);
      if (options.progress) options.progress(result.bytes, total);
    }
    // A sparse file's hole at its end is no block.
    if (listed.sparse && end < listed.size &&
        ::ftruncate(file.get(), static_cast<off_t>(listed.size)) != 0) {
      Refuse("Cannot write " + shown + ": " + SystemText(errno));
    }
    if (listed.modified) {
      const timespec times[2] = {*listed.modified, *listed.modified};
      ::futimens(file.get(), times);
    }
    if (const int error = file.Close()) Refuse("Cannot write " + shown + ": " + SystemText(error));
    ++result.files;
  }
  if (index != entries.size()) Refuse(reading.Named() + " changed while it was unpacked");

  // A folder's time once nothing more is written into it, the deepest first.
  std::stable_sort(folders.begin(), folders.end(), [](const Listed* a, const Listed* b) {
    return a->parts.size() > b->parts.size();
  });
  for (const Listed* listed : folders) {
    SetTime(hidden.Folder(listed->parts, listed->parts.size() - 1), listed->parts.back(),
            listed->modified);
  }
  if (topModified) {
    const timespec times[2] = {*topModified, *topModified};
    ::futimens(hidden.Fd(), times);
  }
  // Every byte on the disk before the game takes its name: a cut after it leaves it whole.
  hidden.Hook();
  if (::syncfs(hidden.Fd()) != 0) Refuse("Cannot write " + target.shown + ": " + SystemText(errno));
  hidden.Hook();
  const unsigned flags = target.existed ? 0 : RENAME_NOREPLACE;
  if (::renameat2(parent, hidden.Name().c_str(), parent, target.name.c_str(), flags) != 0) {
    Refuse("Cannot unpack into " + target.shown + ": " + SystemText(errno));
  }
  hidden.Keep();
  parents.Keep();
  ::fsync(parent);
  return result;
}

void RemoveCutUnpacks(const std::string& parent) {
  const Descriptor fd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) platform::RemoveLeftovers(fd.get(), kUnpackShape, platform::EntryKind::Folder);
}

}  // namespace orvandel::unpack
