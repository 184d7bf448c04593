// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvandel {

// The message the user reads for a file error code.
std::string OutputMessage(int code);

// A failed open, write or close; code is the system's error code of the failed call. The
// file it was writing, by full path, and the system's own reason come with it where known.
class OutputError : public std::runtime_error {
 public:
  explicit OutputError(int code, std::string path = {}, std::string reason = {})
      : std::runtime_error(OutputMessage(code)),
        code_(code),
        path_(std::move(path)),
        reason_(std::move(reason)) {}
  int code() const { return code_; }
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

  // What the error box says beneath the message, such as
  // "While writing /home/user/doom/dosbox.conf: No space left on device".
  std::string Explanation() const;
  // The files the save had replaced before this failure, and the one it failed at, by the
  // names the user knows them by.
  void NoteSaved(std::vector<std::string> saved, std::string failed);
  // "dosbox.conf and doom.gpe were saved; mapper.txt was not.", or nothing where the save
  // failed at its first file.
  std::string SavedSentence() const;
  // What the error box says beneath the message: the explanation and, on a line of its own,
  // the saved sentence.
  std::string Details() const;

 private:
  int code_;
  std::string path_;
  std::string reason_;
  std::vector<std::string> saved_;
  std::string failed_;
};

// Settings that cannot be written faithfully; raised before any file is opened.
class InvalidSettings : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The error box's text: the message, with a full stop when its last character sorts after ".".
std::string ErrorBoxText(std::string_view message);

}  // namespace orvandel
