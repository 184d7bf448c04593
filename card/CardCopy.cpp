// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/CardCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "card/CardSource.h"
#include "output/Replacement.h"
#include "platform/Descriptor.h"
#include "platform/ReadWrite.h"
#include "platform/TemporaryEntries.h"

namespace orvandel::card {

namespace {

constexpr std::size_t kChunk = 1 << 20;

std::string Sentence(const std::vector<std::string>& names, const char* one, const char* many) {
  return ListedNames(names) + (names.size() == 1 ? one : many);
}

std::string Reason(int err) { return std::strerror(err); }

// Written before a batch is made durable, verified and named, at most: Cancel waits for the
// batch, its files are held in memory for the read-back, and each of its files holds two
// descriptors, its source and its temporary (and each of its folders one) until its rename,
// well within the usual 1024.
constexpr std::uint64_t kBatchBytes = 32 << 20;
constexpr std::size_t kBatchFiles = 256;
constexpr std::size_t kHeldBytes = kBatchBytes + kChunk;
// Folders whose renames wait for the next batch's flush, each held by a descriptor till then;
// a batch spread over more is flushed at once.
constexpr std::size_t kUnflushedFolders = 64;

// Files of the plan onto the card through the save's file layer, their names taken in the
// game's folder on the card, a batch at a time: each file written to its temporary, the card
// flushed once (each file on its own where that cannot be relied on), each read back, each
// renamed. The renames are made durable by the next batch's flush, or by Settle at the end;
// where the card could not be flushed whole, or after a failed rename, each folder is flushed
// at once. A file counts as copied (Durable) only then; until then the card holds each file
// whole or not at all.
class BatchCopy {
 public:
  BatchCopy(int saveFolder, const OpenedFolder& folder, const CopyOptions& options,
            CardProgress& progress)
      : saveFolder_(saveFolder),
        folder_(folder),
        options_(options),
        progress_(progress),
        out_(kChunk),
        back_(kChunk) {
    run_.FollowNoLinks();  // below the card root
  }
  BatchCopy(const BatchCopy&) = delete;
  BatchCopy& operator=(const BatchCopy&) = delete;
  ~BatchCopy() {
    Abandon();
    Settle();
  }

  bool Empty() const { return batch_.empty(); }
  // Of the files added, in their order: how many are named on the card, durably.
  std::size_t Durable() const { return durable_; }
  // Whether the file would take the batch past its bounds.
  bool Full(const CardFile& file) const {
    return !batch_.empty() && (bytes_ + file.size > kBatchBytes || batch_.size() == kBatchFiles);
  }

  // Writes the file's temporary, not yet flushed. Empty on success, else the message.
  std::string Add(const CardFile& file) {
    const std::string failed = "While copying to " + file.target + ": ";
    platform::Descriptor source;
    if (std::string why = OpenSource(saveFolder_, file.source, file.size, source); !why.empty()) {
      return SourceFailed(file, why);
    }
    Pending& pending = batch_.emplace_back();
    pending.file = &file;
    pending.source = std::move(source);
    Replacement& replacement = pending.replacement;
    const std::size_t slash = file.relative.rfind('/');
    const OpenedFolder* directory = &folder_;
    std::string name = file.relative;
    if (slash != std::string::npos) {
      auto [walked, fresh] = folders_.try_emplace(file.relative.substr(0, slash));
      if (fresh) {
        if (auto opened = OpenWalkedFolder(folder_, walked->first, run_, walked->second)) {
          folders_.erase(walked);
          return failed + opened.reason;
        }
      }
      directory = &walked->second;
      name.erase(0, slash + 1);
    }
    if (auto begun = BeginReplace(*directory, name, file.executable, run_, replacement)) {
      return failed + begun.reason;
    }
    if (std::string error = Write(pending, failed); !error.empty()) {
      return error;
    }
    if (auto finished = FinishReplace(replacement, {}, false)) return failed + finished.reason;
    bytes_ += file.size;
    return {};
  }

  // Makes the batch's bytes durable, with the renames of the batch before it, and names its
  // files on the card. Empty on success, else the message; the files not yet renamed are then
  // removed by Abandon, and those renamed before the failure are durable.
  std::string Commit() {
    if (batch_.empty()) return {};
    const bool flushed = FlushFileSystems();
    if (!flushed) {
      FlushUnflushedFolders();
      for (Pending& pending : batch_) {
        if (const int err = FlushFile(pending.replacement.handle.get())) {
          return "While copying to " + pending.file->target + ": " + Reason(err);
        }
      }
    }
    unflushed_.clear();
    durable_ = named_;
    if (options_.verify) {
      for (Pending& pending : batch_) {
        if (std::string error = Verify(pending); !error.empty()) return error;
      }
    }
    std::string error;
    for (Pending& pending : batch_) {
      if (options_.beforeWrite) options_.beforeWrite();
      if (auto renamed = RenameReplace(pending.replacement, false)) {
        error = "While copying to " + pending.file->target + ": " + renamed.reason;
        break;
      }
      ++named_;
      // The save folder's modification time, so that the next copy tells which version is
      // newer by the file's age, not by when it was copied. Set once the file is named
      // and closed; a card that keeps no times still copies.
      const std::int64_t modified = pending.file->modified;
      const struct timespec times[2] = {{0, UTIME_OMIT},
                                        {modified / 1'000'000'000, modified % 1'000'000'000}};
      (void)::utimensat(pending.replacement.directoryFd, pending.replacement.target.c_str(), times,
                        AT_SYMLINK_NOFOLLOW);
    }
    // The renames, on the card, also those before a failed one; a folder that cannot be
    // flushed changes nothing. They wait for the next flush of the whole card where that
    // flush is known to work.
    bool wait = flushed && error.empty();
    for (const Pending& pending : batch_) {
      if (!wait) break;
      const struct stat& st = pending.replacement.directorySt;
      if (auto [held, fresh] = unflushed_.try_emplace({st.st_dev, st.st_ino}); fresh) {
        held->second.Reset(::fcntl(pending.replacement.directoryFd, F_DUPFD_CLOEXEC, 0));
        wait = held->second && unflushed_.size() <= kUnflushedFolders;
      }
    }
    if (!wait) {
      if (!FlushFileSystems()) {
        std::set<std::pair<dev_t, ino_t>> done;
        for (const Pending& pending : batch_) {
          const struct stat& st = pending.replacement.directorySt;
          if (done.emplace(st.st_dev, st.st_ino).second) {
            (void)FlushFile(pending.replacement.directoryFd);
          }
        }
        FlushUnflushedFolders();
      }
      unflushed_.clear();
      durable_ = named_;
    }
    if (!error.empty()) return error;
    batch_.clear();
    folders_.clear();
    bytes_ = 0;
    heldBytes_ = 0;
    return {};
  }

  // Makes the renames still waiting for a flush durable.
  void Settle() {
    if (!unflushed_.empty()) {
      std::set<dev_t> devices;
      bool flushed = true;
      for (const auto& [folder, fd] : unflushed_) {
        if (devices.insert(folder.first).second) flushed = FlushFileSystem(fd.get()) && flushed;
      }
      if (!flushed) FlushUnflushedFolders();
      unflushed_.clear();
    }
    durable_ = named_;
  }

  void Abandon() {
    for (Pending& pending : batch_) AbandonReplace(pending.replacement);
    batch_.clear();
    folders_.clear();
    bytes_ = 0;
    heldBytes_ = 0;
  }

 private:
  struct Pending {
    const CardFile* file = nullptr;
    platform::Descriptor source;  // the file the plan saw, read through nothing else
    Replacement replacement;
    bool held = false;  // the whole file is in held_, from heldAt
    std::size_t heldAt = 0;
  };

  // Each file system the batch's folders, and those of renames still unflushed, are on (one,
  // unless a folder of the card is a link).
  bool FlushFileSystems() {
    std::set<dev_t> devices;
    bool flushed = true;
    for (const Pending& pending : batch_) {
      if (devices.insert(pending.replacement.directorySt.st_dev).second) {
        flushed = FlushFileSystem(pending.replacement.directoryFd) && flushed;
      }
    }
    for (const auto& [folder, fd] : unflushed_) {
      if (devices.insert(folder.first).second) flushed = FlushFileSystem(fd.get()) && flushed;
    }
    return flushed;
  }

  void FlushUnflushedFolders() {
    for (const auto& [folder, fd] : unflushed_) (void)FlushFile(fd.get());
  }

  static std::string SourceFailed(const CardFile& file, const std::string& why) {
    return "While reading " + file.source.path + " in the save folder: " + why + ".";
  }

  // Exactly the size the plan saw, and then the end: a file that grew or shrank since is
  // refused, not copied cut or padded.
  static std::string ReadChunk(const CardFile& file, int fd, char* into, std::size_t size,
                               bool last) {
    const auto read = platform::ReadInto(fd, into, size);
    if (read.error) return SourceFailed(file, Reason(read.error));
    char past;
    if (read.bytes != size || (last && platform::ReadInto(fd, &past, 1).bytes != 0)) {
      return SourceFailed(file, "its size changed while it was copied");
    }
    return {};
  }

  // A file is read into the batch's held bytes, where the read-back finds it and then reads
  // only the card; the batch's bounds bound them, in one buffer for the whole copy. Only a file
  // larger than a batch, alone in its own, is read again from the save folder.
  std::string Write(Pending& pending, const std::string& failed) {
    const CardFile& file = *pending.file;
    Replacement& replacement = pending.replacement;
    char* buffer = out_.data();
    if (options_.verify && heldBytes_ + file.size <= kHeldBytes) {
      if (!held_) held_ = std::make_unique_for_overwrite<char[]>(kHeldBytes);
      buffer = held_.get() + heldBytes_;
      pending.held = true;
      pending.heldAt = heldBytes_;
    }
    std::uint64_t left = file.size;
    do {
      const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunk));
      left -= size;
      if (auto error = ReadChunk(file, pending.source.get(), buffer, size, left == 0);
          !error.empty()) {
        return error;
      }
      if (size > 0) {
        if (options_.beforeWrite) options_.beforeWrite();
        if (const int err = platform::WriteAll(replacement.handle.get(), buffer, size)) {
          return failed + Reason(err);
        }
        if (pending.held) buffer += size;
        progress_.bytesDone += size;
        if (options_.progress) options_.progress(progress_);
      }
    } while (left > 0);
    if (pending.held) heldBytes_ += file.size;
    return {};
  }

  // Dropped from the cache, then read through a descriptor of its own (a FUSE driver may
  // answer the writing one from its buffers), so the bytes come from the card; a file too large
  // to be held is read again through its source's descriptor, from the cache as the write just
  // read it. Exactly the source's bytes are compared, chunk by chunk, and then the card's file
  // must end there.
  std::string Verify(Pending& pending) {
    const CardFile& file = *pending.file;
    Replacement& replacement = pending.replacement;
    const std::string failed = "While copying to " + file.target + ": ";
    (void)::posix_fadvise(replacement.handle.get(), 0, 0, POSIX_FADV_DONTNEED);
    if (options_.beforeReadBack) {
      options_.beforeReadBack(file.target.substr(0, file.target.rfind('/') + 1) +
                              replacement.temporary);
    }
    if (!pending.held && ::lseek(pending.source.get(), 0, SEEK_SET) != 0) {
      return SourceFailed(file, Reason(errno));
    }
    const platform::Descriptor card(
        ::openat(replacement.directoryFd, replacement.temporary.c_str(), O_RDONLY | O_CLOEXEC));
    if (!card) return failed + Reason(errno);
    (void)::posix_fadvise(card.get(), 0, 0, POSIX_FADV_DONTNEED);
    const std::string differs = file.relative +
                                " on the card differs from the save folder's after writing: the "
                                "card or its reader may be failing";
    std::uint64_t left = file.size;
    for (const char* held = pending.held ? held_.get() + pending.heldAt : nullptr;;) {
      const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunk));
      left -= size;
      const char* bytes = held ? held : out_.data();
      if (!held) {
        if (auto error = ReadChunk(file, pending.source.get(), out_.data(), size, left == 0);
            !error.empty()) {
          return error;
        }
      }
      const auto back = platform::ReadInto(card.get(), back_.data(), size);
      if (back.error) return failed + Reason(back.error);
      if (back.bytes != size || !std::equal(bytes, bytes + size, back_.data())) return differs;
      if (held) held += size;
      if (left == 0) break;
    }
    char past;
    const auto end = platform::ReadInto(card.get(), &past, 1);
    if (end.error) return failed + Reason(end.error);
    if (end.bytes != 0) return differs;
    return {};
  }

  const int saveFolder_;
  const OpenedFolder& folder_;
  const CopyOptions& options_;
  CardProgress& progress_;
  ReplaceRun run_;
  std::vector<char> out_, back_;
  // The batch's directories, each walked from the card once and held until its files are
  // renamed: their Replacements name them by descriptor.
  std::map<std::string, OpenedFolder> folders_;
  std::deque<Pending> batch_;  // a deque: a Replacement is not moved once begun
  std::uint64_t bytes_ = 0;
  std::unique_ptr<char[]> held_;
  std::size_t heldBytes_ = 0;  // of the batch, in held_
  std::size_t named_ = 0;      // of the files added, renamed on the card
  std::size_t durable_ = 0;    // of those, flushed since
  // Folders of renames not yet flushed, by device and inode, each held open till then.
  std::map<std::pair<dev_t, ino_t>, platform::Descriptor> unflushed_;
};

// The temporaries of copies that were killed, anywhere in the game's folder on the card: a
// later copy may not write into the folder that holds them. Links are not followed.
void RemoveKilledCopies(int dir, int depth = 0) {
  (void)platform::RemoveLeftovers(dir, kTemporaryShape, platform::EntryKind::File);
  constexpr int kDeepest = 32;  // FAT's paths end well before
  if (depth == kDeepest) return;
  const int copy = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
  DIR* entries = copy < 0 ? nullptr : ::fdopendir(copy);
  if (!entries) {
    if (copy >= 0) ::close(copy);
    return;
  }
  std::vector<std::string> folders;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || IsTemporaryName(name)) continue;
    if (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN) folders.emplace_back(name);
  }
  ::closedir(entries);
  for (const std::string& name : folders) {
    const platform::Descriptor inner(
        ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (inner) RemoveKilledCopies(inner.get(), depth + 1);
  }
}

bool Written(const CardFile& file, bool replaceChanged) {
  switch (file.state) {
    case CardFile::State::Same:
      return false;
    case CardFile::State::Changed:
      return replaceChanged || file.replace;
    case CardFile::State::New:
    case CardFile::State::GameFile:
      break;
  }
  return true;
}

}  // namespace

std::string CardCopyFailed::CopiedSentence() const {
  if (copied_.empty()) return "No file was copied.";
  std::string text = Sentence(copied_, " was copied", " were copied");
  if (!notCopied_.empty()) text += "; " + Sentence(notCopied_, " was not", " were not");
  return text + ".";
}

std::string CardCopyFailed::WhatIsLeft() const {
  return standing_.empty() ? CopiedSentence() : standing_ + " " + CopiedSentence();
}

std::string Standing(const CardPlan& plan, const std::vector<std::string>& notCopied) {
  if (notCopied.empty()) return plan.gameName + " is complete on the card.";
  const std::string incomplete = plan.gameName + " is not complete on the card: ";
  const std::string again = " Copy to Card again to finish.";
  const auto script =
      std::find_if(plan.files.begin() + static_cast<long>(plan.gameOwnFiles), plan.files.end(),
                   [&](const CardFile& file) { return file.source.path == plan.launchScript; });
  if (script != plan.files.end() &&
      std::find(notCopied.begin(), notCopied.end(), script->relative) != notCopied.end()) {
    if (script->state == CardFile::State::New) {
      return incomplete + "its launch script was not copied, so the handheld does not show it." +
             again;
    }
    return incomplete +
           "its new launch script was not copied, so the handheld still starts the game with "
           "the card's earlier one." +
           again;
  }
  const std::size_t n = notCopied.size();
  return incomplete + std::to_string(n) + (n == 1 ? " file was" : " files were") +
         " not copied, so it may not start." + again;
}

CopyResult CopyToCard(const CardPlan& plan, const CopyOptions& options) {
  CardProgress progress;
  std::vector<const CardFile*> toWrite;
  std::size_t threeFrom = 0;  // in toWrite: where the three files begin
  CopyResult result;
  for (std::size_t i = 0; i < plan.files.size(); ++i) {
    const CardFile& file = plan.files[i];
    if (Written(file, options.replaceChanged)) {
      toWrite.push_back(&file);
      progress.bytesTotal += file.size;
      if (i < plan.gameOwnFiles) threeFrom = toWrite.size();
    } else if (file.state == CardFile::State::Same) {
      ++result.unchanged;
    } else {
      ++result.kept;
      result.keptNames.push_back(file.relative);
    }
  }
  progress.filesTotal = toWrite.size();
  std::uint64_t changed = 0;
  for (const CardFile* file : toWrite) {
    if (file->state == CardFile::State::Changed) changed += file->size;
  }
  if (changed > 0) CheckFits(plan, plan.neededBytes + changed);

  const auto remaining = [&](std::size_t from) {
    std::vector<std::string> names;
    for (std::size_t i = from; i < toWrite.size(); ++i) names.push_back(toWrite[i]->relative);
    return names;
  };
  // Walked again from the root the plan resolved, no link followed: a folder made a link
  // since the plan stops the copy here, before its first file.
  const OpenedFolder& root = plan.root->folder();
  for (const std::string& made : plan.newFolders) {
    if (options.beforeWrite) options.beforeWrite();
    if (CardWalk walk = WalkCard(root, made, "", true); !walk.failure.empty()) {
      throw CardCopyFailed(walk.failure, {}, remaining(0), Standing(plan, remaining(0)));
    }
  }
  CardWalk game = WalkCard(root, plan.destination, "", false);
  if (!game.failure.empty()) {
    throw CardCopyFailed(game.failure, {}, remaining(0), Standing(plan, remaining(0)));
  }
  const OpenedFolder& folder = game.folder;
  RemoveKilledCopies(folder.fd.get());
  BatchCopy batch(plan.saveFolder ? plan.saveFolder->get() : -1, folder, options, progress);
  std::size_t reported = 0;  // in toWrite: the files counted as copied
  const auto report = [&] {
    for (; reported < batch.Durable(); ++reported) {
      const CardFile& file = *toWrite[reported];
      result.copied.push_back(file.relative);
      ++(file.state == CardFile::State::New ? result.added : result.replaced);
    }
  };
  // Those renamed are on the card, once flushed, whether or not the rest got there.
  const auto fail = [&](const std::string& error) {
    batch.Abandon();
    batch.Settle();
    report();
    throw CardCopyFailed(error, result.copied, remaining(reported),
                         Standing(plan, remaining(reported)));
  };
  const auto commit = [&] {
    if (const std::string error = batch.Commit(); !error.empty()) fail(error);
    report();
  };
  std::size_t i = 0;
  for (; i < toWrite.size(); ++i) {
    const CardFile& file = *toWrite[i];
    if (options.cancelled && options.cancelled()) {
      result.cancelled = true;
      break;
    }
    // The three files in a batch of their own, named only once its flush has made the game's
    // files durably named on the card.
    if (!batch.Empty() && (batch.Full(file) || i == threeFrom)) commit();
    progress.current = file.relative;
    if (options.progress) options.progress(progress);
    if (const std::string error = batch.Add(file); !error.empty()) fail(error);
    ++progress.filesDone;
  }
  commit();
  batch.Settle();
  report();
  if (result.cancelled) result.notCopied = remaining(i);
  progress.current.clear();
  if (options.progress) options.progress(progress);
  return result;
}

std::string EndMessage(const CardPlan& plan, const CopyResult& result) {
  const std::string where = plan.destination.empty() ? "its root" : "in " + plan.destination;
  if (result.cancelled) {
    std::string text = Standing(plan, result.notCopied) + " The copy was cancelled. ";
    text += result.copied.empty() ? std::string("No file was copied")
                                  : Sentence(result.copied, " is on the card", " are on the card");
    return text + " " + where + "; " + Sentence(result.notCopied, " is not.", " are not.");
  }
  const std::size_t replaced = result.replaced;
  std::string text = plan.gameName + " is on the card " + where + ": " + std::to_string(replaced) +
                     (replaced == 1 ? " file" : " files") + " replaced, " +
                     std::to_string(result.added) + " added, " + std::to_string(result.kept) +
                     " kept";
  if (result.unchanged > 0) text += ", " + std::to_string(result.unchanged) + " unchanged";
  return text + ".";
}

}  // namespace orvandel::card
