// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/TextOutputFile.h"

#include "output/OutputError.h"
#include "platform/LinkTrust.h"

namespace orvandel {

TextOutputFile::~TextOutputFile() {
  // A file still open here is abandoned, not committed: its gathered bytes are lost, since only
  // Close puts them in place.
  if (open_) AbandonReplace(file_);
}

const OpenedFolder& TextOutputFile::Folder() {
  // Opened once and kept, so later names are taken in the same folder even if the current
  // directory changes.
  if (!opened_.fd) {
    if (auto failed = OpenFolder({}, opened_)) Fail(failed);
  }
  return opened_;
}

void TextOutputFile::RefuseForeignLinks(const std::vector<std::string>& names) {
  // A folder that cannot be opened is for the first Open to tell, under its file's name.
  if (!opened_.fd && OpenFolder({}, opened_)) return;
  for (const auto& name : names) {
    if (name.empty() || name.size() > kMaxNameLength) continue;  // for its Open to tell
    if (auto failed = CheckLinks(opened_, name, *run_)) Fail(failed);
  }
}

void TextOutputFile::Open(const std::string& name, Kind kind) {
  // The previous file is committed before name_ changes, so a failure there is reported under its
  // own name.
  if (open_) Close();
  name_ = name;
  bytes_.clear();
  if (name.empty()) throw OutputError(kEmptyFileName);
  if (name.size() > kMaxNameLength) {
    throw OutputError(kNameTooLong, AbsoluteName(name_),
                      "The name is longer than " + std::to_string(kMaxNameLength) + " characters");
  }
  if (auto failed = BeginReplace(Folder(), name, kind == Kind::Executable, *run_, file_)) {
    Fail(failed);
  }
  open_ = true;
  // Comes after BeginReplace, which sets the target's directory in file_ and holds the new
  // temporary locked, so the clean-up does not take it for a leftover.
  RemoveStaleTemporaries(file_, *run_);
}

void TextOutputFile::Write(std::string_view text) {
  if (!open_) throw OutputError(kFileNotOpen);
  bytes_.append(text);
}

void TextOutputFile::Close() {
  if (!open_) throw OutputError(kFileNotOpen);
  // Cleared before the commit: however that ends, the destructor has nothing left to abandon and a
  // second Close throws kFileNotOpen.
  open_ = false;
  const FileFailure failed = CommitReplace(file_, bytes_);
  bytes_.clear();
  if (failed) Fail(failed);
}

void TextOutputFile::Fail(const FileFailure& failure) {
  open_ = false;
  AbandonReplace(file_);
  if (failure.foreign) {
    throw OutputError::Refusal(
        failure.code, failure.foreign->name + " is a link owned by another user (" +
                          platform::UserName(failure.foreign->owner) +
                          "): it is not followed. Save Game Config In\u2026 saves elsewhere.");
  }
  throw OutputError(failure.code, AbsoluteName(name_), failure.reason);
}

}  // namespace orvandel
