// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/CardCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "output/Replacement.h"
#include "platform/Descriptor.h"
#include "platform/ReadWrite.h"

namespace orvandel::card {

namespace {

constexpr std::size_t kChunk = 1 << 20;

std::string Sentence(const std::vector<std::string>& names, const char* one, const char* many) {
  return ListedNames(names) + (names.size() == 1 ? one : many);
}

std::string Reason(int err) { return std::strerror(err); }

// One file of the plan onto the card through the save's file layer, its names taken in the
// game's folder on the card.
class FileCopy {
 public:
  FileCopy(const OpenedFolder& folder, const CopyOptions& options, CardProgress& progress)
      : folder_(folder), options_(options), progress_(progress), out_(kChunk), back_(kChunk + 1) {}

  // Empty on success, else the message.
  std::string Copy(const CardFile& file) {
    const std::string failed = "While copying to " + file.target + ": ";
    const platform::Descriptor source(::open(file.source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source) return "While reading " + file.source + ": " + Reason(errno);
    Replacement replacement;
    if (auto begun = BeginReplace(folder_, file.relative, file.executable, run_, replacement)) {
      return failed + begun.reason;
    }
    RemoveStaleTemporaries(replacement, run_);  // those of copies that were killed
    std::string error = Write(source.get(), replacement, file, failed);
    if (error.empty()) error = Flush(replacement, failed);
    if (error.empty() && options_.verify) error = Verify(source.get(), replacement, file, failed);
    if (!error.empty()) {
      AbandonReplace(replacement);
      return error;
    }
    if (options_.beforeWrite) options_.beforeWrite();
    // Flushed again, which costs nothing now, and its folder after the rename.
    if (auto committed = CommitReplace(replacement, {})) {
      return failed + committed.reason;
    }
    return {};
  }

 private:
  std::string Write(int source, Replacement& replacement, const CardFile& file,
                    const std::string& failed) {
    bool first = true;
    whole_ = false;
    for (;;) {
      const auto read = platform::ReadInto(source, out_.data(), out_.size());
      if (read.error) return "While reading " + file.source + ": " + Reason(read.error);
      if (read.bytes == 0) return {};
      if (options_.beforeWrite) options_.beforeWrite();
      if (const int err = platform::WriteAll(replacement.handle.get(), out_.data(), read.bytes)) {
        return failed + Reason(err);
      }
      progress_.bytesDone += read.bytes;
      if (options_.progress) options_.progress(progress_);
      whole_ = first && read.bytes < out_.size();  // the buffer holds the whole file
      first = false;
      if (read.bytes < out_.size()) return {};
    }
  }

  std::string Flush(Replacement& replacement, const std::string& failed) {
    while (::fsync(replacement.handle.get()) != 0) {
      if (errno == EINTR) continue;
      if (errno != EINVAL)
        return failed + Reason(errno);  // EINVAL: a file system that cannot flush
      break;
    }
    return {};
  }

  // Dropped from the cache, then read through a descriptor of its own (a FUSE driver may
  // answer the writing one from its buffers), so the bytes come from the card. A file that fit
  // the buffer is compared with it, without reading the source again.
  std::string Verify(int source, Replacement& replacement, const CardFile& file,
                     const std::string& failed) {
    (void)::posix_fadvise(replacement.handle.get(), 0, 0, POSIX_FADV_DONTNEED);
    if (options_.beforeReadBack) {
      options_.beforeReadBack(file.target.substr(0, file.target.rfind('/') + 1) +
                              replacement.temporary);
    }
    const std::size_t held = whole_ ? file.size : 0;
    if (!whole_ && ::lseek(source, 0, SEEK_SET) != 0) {
      return "While reading " + file.source + ": " + Reason(errno);
    }
    const platform::Descriptor card(
        ::openat(replacement.directoryFd, replacement.temporary.c_str(), O_RDONLY | O_CLOEXEC));
    if (!card) return failed + Reason(errno);
    (void)::posix_fadvise(card.get(), 0, 0, POSIX_FADV_DONTNEED);
    for (;;) {
      const auto read = whole_ ? platform::ReadResult{held, 0}
                               : platform::ReadInto(source, out_.data(), out_.size());
      if (read.error) return "While reading " + file.source + ": " + Reason(read.error);
      // One byte more than the source gave: a longer file on the card shows.
      const auto back = platform::ReadInto(card.get(), back_.data(), read.bytes + 1);
      if (back.error) return failed + Reason(back.error);
      if (back.bytes != read.bytes ||
          !std::equal(out_.begin(), out_.begin() + static_cast<long>(read.bytes), back_.begin())) {
        return file.relative +
               " on the card differs from the save folder's after writing: the card or its "
               "reader may be failing";
      }
      if (whole_ || read.bytes < out_.size()) return {};
    }
  }

  const OpenedFolder& folder_;
  const CopyOptions& options_;
  CardProgress& progress_;
  ReplaceRun run_;
  std::vector<char> out_, back_;
  bool whole_ = false;  // out_ holds the whole of the file just written
};

bool Written(const CardFile& file, bool replaceChanged) {
  switch (file.state) {
    case CardFile::State::Same:
      return false;
    case CardFile::State::Changed:
      return replaceChanged;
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

CopyResult CopyToCard(const CardPlan& plan, const CopyOptions& options) {
  CardProgress progress;
  std::vector<const CardFile*> toWrite;
  CopyResult result;
  for (const CardFile& file : plan.files) {
    if (Written(file, options.replaceChanged)) {
      toWrite.push_back(&file);
      progress.bytesTotal += file.size;
    } else if (file.state == CardFile::State::Same) {
      ++result.unchanged;
    } else {
      ++result.kept;
      result.keptNames.push_back(file.relative);
    }
  }
  progress.filesTotal = toWrite.size();
  if (options.replaceChanged) {
    std::uint64_t changed = 0;
    for (const CardFile* file : toWrite) {
      if (file->state == CardFile::State::Changed) changed += file->size;
    }
    CheckFits(plan, plan.neededBytes + changed);
  }

  const auto remaining = [&](std::size_t from) {
    std::vector<std::string> names;
    for (std::size_t i = from; i < toWrite.size(); ++i) names.push_back(toWrite[i]->relative);
    return names;
  };
  for (const std::string& folder : plan.newFolders) {
    if (options.beforeWrite) options.beforeWrite();
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
      throw CardCopyFailed("While making the folder " + folder + ": " + std::strerror(errno), {},
                           remaining(0));
    }
  }

  OpenedFolder folder;
  if (auto opened = OpenFolder(plan.folder, folder)) {
    throw CardCopyFailed("While opening " + plan.folder + ": " + opened.reason, {}, remaining(0));
  }
  FileCopy copy(folder, options, progress);
  for (std::size_t i = 0; i < toWrite.size(); ++i) {
    const CardFile& file = *toWrite[i];
    if (options.cancelled && options.cancelled()) {
      result.cancelled = true;
      result.notCopied = remaining(i);
      break;
    }
    progress.current = file.relative;
    if (options.progress) options.progress(progress);
    if (const std::string error = copy.Copy(file); !error.empty()) {
      throw CardCopyFailed(error, result.copied, remaining(i));
    }
    ++progress.filesDone;
    result.copied.push_back(file.relative);
    ++(file.state == CardFile::State::New ? result.added : result.replaced);
  }
  progress.current.clear();
  if (options.progress) options.progress(progress);
  return result;
}

std::string EndMessage(const CardPlan& plan, const CopyResult& result) {
  const std::string where = plan.destination.empty() ? "its root" : "in " + plan.destination;
  if (result.cancelled) {
    std::string text = "The copy was cancelled. ";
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
