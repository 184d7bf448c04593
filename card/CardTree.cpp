// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/CardTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/FatNames.h"
#include "platform/LinkTrust.h"
#include "platform/PathParts.h"

namespace orvandel::card {

namespace {

// Resolves a card's root once, then lists folders and walks below it by descriptor, one name at a
// time. CardRoot::Open yields the checked root; WalkCard starts from an opened folder and takes
// each step through OpenCardFolder, turning its CardStep into a deeper folder or a sentence for
// the user. ListCardFolder reads the entries of one open folder, and CardListing indexes them for
// lookup by name. The root's failures are thrown as CardRefused, those below it are returned.
std::string Join(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  return std::string(dir) + (dir.back() == '/' ? "" : "/") + std::string(name);
}

mode_t KindOf(unsigned char type) {
  switch (type) {
    case DT_REG:
      return S_IFREG;
    case DT_LNK:
      return S_IFLNK;
    case DT_FIFO:
      return S_IFIFO;
    case DT_SOCK:
      return S_IFSOCK;
    case DT_CHR:
      return S_IFCHR;
    case DT_BLK:
      return S_IFBLK;
    default:
      return 0;  // a folder, or not known: looked at
  }
}

}  // namespace

std::shared_ptr<const CardRoot> CardRoot::Open(const std::string& path) {
  const std::string shown = platform::PrintableName(path);
  const auto refused = [&](const std::string& why) {
    return CardRefused("The card " + shown + " " + why);
  };
  // The constructor is private, so std::make_shared could not call it.
  std::shared_ptr<CardRoot> root(new CardRoot);
  root->path_ = path;
  OpenedFolder here;
  ReplaceRun run;
  FileFailure failed;
  // A NUL inside the string would end it early for the system calls, which would then open another
  // path than the one given.
  if (path.empty() || path.find('\0') != std::string::npos) {
    failed = {3, std::strerror(ENOENT), {}};
  } else if (!(failed = OpenFolder("", here))) {
    failed = OpenWalkedFolder(here, path, run, root->folder_);
  }
  // Tested before the general failure, so that the message can name the link and its owner.
  if (failed.foreign) {
    throw refused("is reached through " + platform::PrintableName(failed.foreign->name) +
                  ", a link owned by another user (" + platform::UserName(failed.foreign->owner) +
                  "): it is not followed.");
  }
  if (failed) {
    if (failed.reason == std::strerror(ENOTDIR)) throw refused("is not a folder.");
    throw refused("cannot be used: " + failed.reason + ".");
  }
  const int fd = root->folder_.fd.get();
  struct statvfs fs;
  if (::fstatvfs(fd, &fs) == 0 && (fs.f_flag & ST_RDONLY)) throw refused("is read-only.");
  // Asks about the opened folder itself, with the effective user's rights: making an entry in it
  // takes both write and search permission.
  if (::faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    throw refused("may not be written: " + std::string(std::strerror(errno)) + ".");
  }
  return root;
}

std::string LinkRefusal(const std::vector<std::string>& shown) {
  std::string names;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // Three names read "a, b and c": the second follows a comma, the last follows "and".
    names += (i == 0                  ? ""
              : i + 1 == shown.size() ? " and "
                                      : ", ") +
             platform::PrintableName(shown[i]);
  }
  return names + (shown.size() == 1 ? " is a link: a card holds none; it is not followed."
                                    : " are links: a card holds none; they are not followed.");
}

bool ListCardFolder(int folder, std::vector<CardEntry>& entries, bool status) {
  entries.clear();
  // A descriptor of its own: the listing moves its offset.
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (!dir) {
    // Saved because close may overwrite the errno the caller is to read. On success the stream
    // owns fd, and closedir closes it.
    const int err = errno;
    if (fd >= 0) ::close(fd);
    errno = err;
    return false;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    CardEntry& added = entries.emplace_back();
    added.name = name;
    // Without status, a regular file stops here with S_IFREG as its whole mode and its size and
    // times left zero. A folder gives 0 and goes on to fstatat.
    if (!status && (added.st.st_mode = KindOf(entry->d_type)) != 0) continue;
    if (::fstatat(folder, entry->d_name, &added.st, AT_SYMLINK_NOFOLLOW) != 0) {
      entries.pop_back();  // gone since the listing
    }
  }
  ::closedir(dir);
  return true;
}

bool CardListing::Read(int folder) {
  *this = CardListing();
  if (!ListCardFolder(folder, entries_)) return false;
  std::sort(entries_.begin(), entries_.end(),
            [](const CardEntry& a, const CardEntry& b) { return a.name < b.name; });
  // emplace keeps the first entry for a key, so the sort settles which of two names that fold
  // alike is found, whatever order the folder lists them in: with "DATA" and "data", a search for
  // "Data" gives "DATA".
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    exact_.emplace(entries_[i].name, i);
    folded_.emplace(platform::FatFolded(entries_[i].name), i);
  }
  return true;
}

// The pointer leads into entries_, so it holds only until the next Read or the end of the listing.
const CardEntry* CardListing::Find(std::string_view name) const {
  if (const auto found = exact_.find(std::string(name)); found != exact_.end()) {
    return &entries_[found->second];
  }
  const auto found = folded_.find(platform::FatFolded(name));
  return found == folded_.end() ? nullptr : &entries_[found->second];
}

CardStep OpenCardFolder(const OpenedFolder& from, const std::string& name, OpenedFolder& to) {
  to = OpenedFolder{};
  // Opened for reading where it can be, so that it can be listed and flushed.
  constexpr int kFlags = O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  to.fd.Reset(::openat(from.fd.get(), name.c_str(), O_RDONLY | kFlags));
  if (!to.fd && errno == EACCES)
    to.fd.Reset(::openat(from.fd.get(), name.c_str(), O_PATH | kFlags));
  if (to.fd && ::fstat(to.fd.get(), &to.st) == 0) return CardStep::Folder;
  // Kept for Failed, since the look at the entry below sets errno anew. That look is needed
  // because the open's error alone does not tell a link from a file.
  const int err = errno;
  to.fd.Close();
  struct stat st;
  if (::fstatat(from.fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) return CardStep::Link;
    if (!S_ISDIR(st.st_mode)) return CardStep::NotFolder;
  } else if (errno == ENOENT) {
    return CardStep::Missing;
  }
  errno = err;
  return CardStep::Failed;
}

// A failure partway undoes nothing: folders already made stay on the card, and walk.folder holds
// the last one reached, so failure must be tested before folder is used.
CardWalk WalkCard(const OpenedFolder& from, std::string_view relative, std::string_view shownFrom,
                  bool make) {
  CardWalk walk;
  const OpenedFolder* at = &from;
  std::string shown(shownFrom);
  for (const std::string& part : platform::PathParts(relative)) {
    shown = Join(shown, part);
    OpenedFolder next;
    CardStep step = OpenCardFolder(*at, part, next);
    if (step == CardStep::Missing && make) {
      // EEXIST means that something took the name since the step before; opening it again decides
      // whether it is a folder.
      if (::mkdirat(at->fd.get(), part.c_str(), 0777) != 0 && errno != EEXIST) {
        walk.failure = "While making the folder " + platform::PrintableName(shown) + ": " +
                       std::strerror(errno);
        return walk;
      }
      step = OpenCardFolder(*at, part, next);  // what is there now, made or not
    }
    switch (step) {
      case CardStep::Folder:
        break;
      case CardStep::Link:
        walk.failure = LinkRefusal({shown});
        walk.link = true;
        return walk;
      case CardStep::NotFolder:
        walk.failure = platform::PrintableName(shown) + " on the card is not a folder.";
        return walk;
      case CardStep::Missing:
        walk.failure = platform::PrintableName(shown) + " is not on the card.";
        return walk;
      case CardStep::Failed:
        walk.failure =
            "While opening " + platform::PrintableName(shown) + ": " + std::strerror(errno);
        return walk;
    }
    // The next part is opened from this folder's descriptor, so renaming a folder already passed
    // does not divert the walk.
    walk.folder = std::move(next);
    at = &walk.folder;
  }
  // True only when relative had no parts, as with "". The duplicate lets the caller's descriptor
  // and the result be closed independently.
  if (at == &from) {
    // The walk's start itself, on a descriptor of its own.
    walk.folder.fd.Reset(::fcntl(from.fd.get(), F_DUPFD_CLOEXEC, 0));
    walk.folder.st = from.st;
    if (!walk.folder.fd) walk.failure = "While opening " + shown + ": " + std::strerror(errno);
  }
  return walk;
}

}  // namespace orvandel::card
