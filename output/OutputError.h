#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace orvandel {

// The message the user reads for a file error code.
std::string OutputMessage(int code);

// A failed open, write or close; code is the system's error code of the failed call.
class OutputError : public std::runtime_error {
 public:
  explicit OutputError(int code) : std::runtime_error(OutputMessage(code)), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// Settings that cannot be written faithfully; raised before any file is opened.
class InvalidSettings : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The error box's text: the message, with a full stop when its last character sorts after ".".
std::string ErrorBoxText(std::string_view message);

}  // namespace orvandel
