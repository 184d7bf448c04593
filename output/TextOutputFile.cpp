#include "output/TextOutputFile.h"

#include <algorithm>

#include "output/OutputError.h"

namespace orvandel {

TextOutputFile::~TextOutputFile() {
  if (open_) (void)platform::CloseFile(handle_);
}

void TextOutputFile::Open(const std::string& name, Kind kind) {
  if (open_) Close();
  name_ = name;
  kind_ = kind;
  used_ = 0;
  if (name.empty()) throw OutputError(105);
  if (name.size() > kMaxNameLength) throw OutputError(206);
  auto created = platform::CreateFile(name);
  if (created.code != 0) throw OutputError(created.code);
  handle_ = created.handle;
  open_ = true;
}

void TextOutputFile::Write(std::string_view text) {
  if (!open_) throw OutputError(103);  // "file not open", as the text-file layer says it
  while (!text.empty()) {
    if (used_ == buffer_.size()) Flush();
    std::size_t n = std::min(text.size(), buffer_.size() - used_);
    std::copy_n(text.data(), n, buffer_.data() + used_);
    used_ += n;
    text.remove_prefix(n);
  }
}

void TextOutputFile::Close() {
  if (!open_) throw OutputError(103);
  Flush();
  if (kind_ == Kind::Executable) platform::MakeExecutable(handle_);
  open_ = false;
  if (int code = platform::CloseFile(handle_)) throw OutputError(code);
}

void TextOutputFile::Flush() {
  if (used_ == 0) return;
  int code = platform::WriteFile(handle_, buffer_.data(), used_);
  used_ = 0;
  if (code != 0) Fail(code);
}

void TextOutputFile::Fail(int code) {
  open_ = false;
  (void)platform::CloseFile(handle_);
  throw OutputError(code);
}

}  // namespace orvandel
