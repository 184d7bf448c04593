// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/GameSettings.h"

namespace orvandel {

// The message the user reads for a file error code.
std::string OutputMessage(int code);

// Every code is a Windows system error code (the ERROR_* numbers of Windows' own headers): the
// numbering OutputMessage's table is written in, so that 3 reads "Invalid filename" and a full
// disk "I/O error 112". The numbers stay whatever the system underneath: users see them in the
// error box and may have noted them or matched them in a script, so one fault gives one number
// on every build. The POSIX file layer maps each errno to its nearest code
// (output/Replacement.cpp); these the file layer raises itself, before the system is asked:
inline constexpr int kFileNotOpen = 103;    // Write or Close without an open file
inline constexpr int kEmptyFileName = 105;  // an empty name names no file
inline constexpr int kNameTooLong = 206;    // longer than TextOutputFile::kMaxNameLength

// A failed open, write or close, with its Windows-numbered code (above). The file it was
// writing, by full path, and the system's own reason come with it where known.
class OutputError : public std::runtime_error {
 public:
  explicit OutputError(int code, std::string path = {}, std::string reason = {})
      : std::runtime_error(OutputMessage(code)),
        code_(code),
        path_(std::move(path)),
        reason_(std::move(reason)) {}
  // A refusal worded whole, shown as it stands: no file's path or system reason goes with it.
  static OutputError Refusal(int code, const std::string& message) {
    return OutputError(code, message, Worded{});
  }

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
  struct Worded {};
  OutputError(int code, const std::string& message, Worded)
      : std::runtime_error(message), code_(code) {}

  int code_;
  std::string path_;
  std::string reason_;
  std::vector<std::string> saved_;
  std::string failed_;
};

// Settings that cannot be written faithfully; raised before any file is opened. It names the
// field and the rule it breaks, worded to follow the field's label ("must not contain a double
// quote character"): the windows own the labels and put the two together.
class InvalidSettings : public std::runtime_error {
 public:
  InvalidSettings(Field field, const std::string& rule) : std::runtime_error(rule), field_(field) {}
  // A pad button's key.
  InvalidSettings(PadButton pad, const std::string& rule)
      : std::runtime_error(rule), field_(Field::Binding), pad_(pad) {}

  Field field() const { return field_; }
  std::optional<PadButton> pad() const { return pad_; }

 private:
  Field field_;
  std::optional<PadButton> pad_;
};

// The error box's text: the message, with a full stop when its last character sorts after ".".
std::string ErrorBoxText(std::string_view message);

}  // namespace orvandel
