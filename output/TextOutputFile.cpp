// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/TextOutputFile.h"

#include <algorithm>

#include "output/OutputError.h"

namespace orvandel {

TextOutputFile::~TextOutputFile() {
  if (open_) AbandonReplace(file_);
}

void TextOutputFile::Open(const std::string& name, Kind kind) {
  if (open_) Close();
  // The limit is the name's, as it was typed, wherever the folder lies.
  name_ = folder_.empty() || name.empty() ? name : folder_ + "/" + name;
  used_ = 0;
  if (name.empty()) throw OutputError(kEmptyFileName);
  if (name.size() > kMaxNameLength) {
    throw OutputError(kNameTooLong, AbsoluteName(name_),
                      "The name is longer than " + std::to_string(kMaxNameLength) + " characters");
  }
  if (auto failed = BeginReplace(name_, kind == Kind::Executable, file_)) Fail(failed);
  open_ = true;
  if (std::find(cleaned_.begin(), cleaned_.end(), file_.directory) == cleaned_.end()) {
    RemoveStaleTemporaries(file_);
    cleaned_.push_back(file_.directory);
  }
}

void TextOutputFile::Write(std::string_view text) {
  if (!open_) throw OutputError(kFileNotOpen);
  while (!text.empty()) {
    if (used_ == buffer_.size()) Flush();
    std::size_t n = std::min(text.size(), buffer_.size() - used_);
    std::copy_n(text.data(), n, buffer_.data() + used_);
    used_ += n;
    text.remove_prefix(n);
  }
}

void TextOutputFile::Close() {
  if (!open_) throw OutputError(kFileNotOpen);
  Flush();
  open_ = false;
  if (auto failed = CommitReplace(file_)) Fail(failed);
}

void TextOutputFile::Flush() {
  if (used_ == 0) return;
  auto failed = WriteFile(file_.handle, buffer_.data(), used_);
  used_ = 0;
  if (failed) Fail(failed);
}

void TextOutputFile::Fail(const FileFailure& failure) {
  open_ = false;
  AbandonReplace(file_);
  throw OutputError(failure.code, AbsoluteName(name_), failure.reason);
}

}  // namespace orvandel
