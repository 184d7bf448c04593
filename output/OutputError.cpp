// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/OutputError.h"

namespace orvandel {

std::string OutputMessage(int code) {
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    default:
      // Codes without a text here keep their number visible: kEmptyFileName reads "I/O error 105".
      return "I/O error " + std::to_string(code);
  }
}

std::string OutputError::Explanation() const {
  // Without a path the reason stands alone, and it may be empty too; Details then leaves out its
  // newline.
  if (path_.empty()) return reason_;
  return "While writing " + path_ + (reason_.empty() ? "" : ": " + reason_);
}

void OutputError::NoteSaved(std::vector<std::string> saved, std::string failed) {
  saved_ = std::move(saved);
  failed_ = std::move(failed);
}

std::string OutputError::SavedSentence() const {
  // A failure at the first file has nothing saved before it, so no sentence is added.
  if (saved_.empty()) return {};
  std::string names = saved_.front();
  for (std::size_t i = 1; i < saved_.size(); ++i) {
    // Only the last name is joined with "and": dosbox.conf and doom saved before mapper.txt fails
    // gives "dosbox.conf and doom were saved; mapper.txt was not."
    names += (i + 1 == saved_.size() ? " and " : ", ") + saved_[i];
  }
  return names + (saved_.size() == 1 ? " was" : " were") + " saved; " + failed_ + " was not.";
}

std::string OutputError::Details() const {
  std::string text = Explanation();
  if (const std::string saved = SavedSentence(); !saved.empty()) {
    text += (text.empty() ? "" : "\n") + saved;
  }
  return text;
}

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  // Compared as unsigned bytes, so a message ending in a non-ASCII byte gets its stop too.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

}  // namespace orvandel
