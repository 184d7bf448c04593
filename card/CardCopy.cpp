// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/CardCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "card/ReadFull.h"
#include "output/PlatformFile.h"

namespace orvandel::card {

namespace {

constexpr std::size_t kChunk = 1 << 20;

std::string Sentence(const std::vector<std::string>& names, const char* one, const char* many) {
  return ListedNames(names) + (names.size() == 1 ? one : many);
}

// One file of the plan onto the card through the save's file layer.
class FileCopy {
 public:
  FileCopy(const CopyOptions& options, CardProgress& progress, std::vector<char>& out,
           std::vector<char>& back)
      : options_(options), progress_(progress), out_(out), back_(back) {}

  // Empty on success, else the message.
  std::string Copy(const CardFile& file, std::set<std::string>& cleaned) {
    const auto failed = [&](int err) {
      return "While copying to " + file.target + ": " + std::strerror(err);
    };
    const int source = ::open(file.source.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) return "While reading " + file.source + ": " + std::strerror(errno);
    platform::Replacement replacement;
    if (auto begun = platform::BeginReplace(file.target, file.executable, replacement)) {
      ::close(source);
      return "While copying to " + file.target + ": " + begun.reason;
    }
    if (cleaned.insert(replacement.directory).second) {
      platform::RemoveStaleTemporaries(replacement);  // those of copies that were killed
    }
    std::string error = Write(source, replacement, file);
    if (error.empty() && options_.verify) error = Verify(source, replacement, file, failed);
    ::close(source);
    if (!error.empty()) {
      platform::AbandonReplace(replacement);
      return error;
    }
    if (options_.beforeWrite) options_.beforeWrite();
    if (auto committed = platform::CommitReplace(replacement)) {
      return "While copying to " + file.target + ": " + committed.reason;
    }
    return {};
  }

 private:
  std::string Write(int source, platform::Replacement& replacement, const CardFile& file) {
    for (;;) {
      const long n = ReadFull(source, out_.data(), out_.size());
      if (n < 0) return "While reading " + file.source + ": " + std::strerror(errno);
      if (n == 0) return {};
      if (options_.beforeWrite) options_.beforeWrite();
      if (auto written =
              platform::WriteFile(replacement.handle, out_.data(), static_cast<std::size_t>(n))) {
        return "While copying to " + file.target + ": " + written.reason;
      }
      progress_.bytesDone += static_cast<std::uint64_t>(n);
      if (options_.progress) options_.progress(progress_);
    }
  }

  // Flushed and dropped from the cache, then read through a descriptor of its own (a FUSE
  // driver may answer the writing one from its buffers), so the bytes come from the card.
  template <typename Failed>
  std::string Verify(int source, platform::Replacement& replacement, const CardFile& file,
                     const Failed& failed) {
    while (::fsync(replacement.handle) != 0) {
      if (errno == EINTR) continue;
      if (errno != EINVAL) return failed(errno);  // EINVAL: a file system that cannot flush
      break;
    }
    (void)::posix_fadvise(replacement.handle, 0, 0, POSIX_FADV_DONTNEED);
    if (options_.beforeReadBack) options_.beforeReadBack(replacement.temporary);
    if (::lseek(source, 0, SEEK_SET) != 0) {
      return "While reading " + file.source + ": " + std::strerror(errno);
    }
    const int card = ::open(replacement.temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (card < 0) return failed(errno);
    (void)::posix_fadvise(card, 0, 0, POSIX_FADV_DONTNEED);
    std::string error;
    for (;;) {
      const long n = ReadFull(source, out_.data(), out_.size());
      if (n < 0) {
        error = "While reading " + file.source + ": " + std::strerror(errno);
        break;
      }
      const long m = ReadFull(card, back_.data(), n > 0 ? static_cast<std::size_t>(n) : 1);
      if (m < 0) {
        error = failed(errno);
        break;
      }
      if (n != m || !std::equal(out_.begin(), out_.begin() + n, back_.begin())) {
        error = file.relative +
                " on the card differs from the save folder's after writing: the card or its "
                "reader may be failing";
        break;
      }
      if (n == 0) break;
    }
    ::close(card);
    return error;
  }

  const CopyOptions& options_;
  CardProgress& progress_;
  std::vector<char>& out_;
  std::vector<char>& back_;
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

  std::vector<char> out(kChunk), back(kChunk);
  std::set<std::string> cleaned;
  FileCopy copy(options, progress, out, back);
  for (std::size_t i = 0; i < toWrite.size(); ++i) {
    const CardFile& file = *toWrite[i];
    if (options.cancelled && options.cancelled()) {
      result.cancelled = true;
      result.notCopied = remaining(i);
      break;
    }
    progress.current = file.relative;
    if (options.progress) options.progress(progress);
    if (const std::string error = copy.Copy(file, cleaned); !error.empty()) {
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
