#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "output/PlatformFile.h"

namespace orvandel {

// Writes one file byte for byte through a small buffer. Every failure closes the file and
// raises OutputError, so nothing stays open after it.
class TextOutputFile {
 public:
  static constexpr std::size_t kBufferSize = 128;
  static constexpr std::size_t kMaxNameLength = 259;

  enum class Kind { Plain, Executable };

  TextOutputFile() = default;
  TextOutputFile(const TextOutputFile&) = delete;
  TextOutputFile& operator=(const TextOutputFile&) = delete;
  ~TextOutputFile();

  // Creates the file, or empties an existing one. The name is used as given.
  void Open(const std::string& name, Kind kind = Kind::Plain);
  void Write(std::string_view text);
  // Writes out the buffer and closes; an executable file gets its execute bits only now.
  void Close();

  bool IsOpen() const { return open_; }
  const std::string& Name() const { return name_; }

 private:
  [[noreturn]] void Fail(int code);
  void Flush();

  std::string name_;
  Kind kind_ = Kind::Plain;
  bool open_ = false;
  platform::FileHandle handle_{};
  std::array<char, kBufferSize> buffer_{};
  std::size_t used_ = 0;
};

}  // namespace orvandel
