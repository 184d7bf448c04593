// SPDX-License-Identifier: GPL-3.0-or-later
// mapper.txt as DOSBox's mapper reads it: an event name, then its inputs, each a quoted text or
// a word, "key N" naming the key of code N. Event names count in any case.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "binding/KeyTable.h"
#include "output/GameFileWriters.h"
#include "reading/Readers.h"
#include "reading/TextLines.h"

namespace orvandel::reading {

namespace {

struct Bound {
  int line = 0;
  std::string_view event;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Word(std::string_view& text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  std::size_t end = 0;
  if (!text.empty() && text.front() == '"') {
    end = text.find('"', 1);
    const std::string_view word = text.substr(1, end == std::string_view::npos ? end : end - 1);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return word;
  }
  while (end < text.size() && !IsSpace(text[end]) && text[end] != '"') ++end;
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

// The code of an input that is one key pressed alone: "key" and a number, no modifier.
std::optional<int> KeyCode(std::string_view input) {
  const std::string_view kind = Word(input);
  const std::string_view number = Word(input);
  if (!SameIgnoringAsciiCase(kind, "key") || number.empty() || number.size() > 4 ||
      !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      !Trimmed(input).empty()) {
    return std::nullopt;
  }
  return std::stoi(std::string(number));
}

// The keyboard window's own spelling of an event name, if it offers that key; DOSBox takes
// event names in any case.
std::optional<std::string_view> KeyboardKey(std::string_view event) {
  std::string lower(event);
  std::transform(lower.begin(), lower.end(), lower.begin(), AsciiLower);
  if (const KeyButton* key = KeyOfName(lower)) return key->keyName;
  return std::nullopt;
}

std::string PadInput(const MapperInput& input) {
  return "key " + std::to_string(input.code) + " (" + std::string(PadButtonName(input.button)) +
         ")";
}

}  // namespace

void ReadMapperFile(std::string_view bytes, GameSettings& s, FileNotes& notes) {
  const auto& inputs = MapperInputs();
  std::array<Bound, kPadButtonCount> bound{};
  LineReader lines(bytes, notes);
  for (TextLine line; lines.Next(line);) {
    std::string_view rest = line.text;
    // A line that starts with its first input has an empty event name: an unbound button.
    const std::string_view event = Trimmed(rest).starts_with('"') ? std::string_view() : Word(rest);
    while (!Trimmed(rest).empty()) {
      const auto code = KeyCode(Word(rest));
      if (!code) continue;
      const auto input = std::find_if(inputs.begin(), inputs.end(),
                                      [&](const MapperInput& i) { return i.code == *code; });
      if (input == inputs.end()) continue;
      Bound& pad = bound[static_cast<std::size_t>(input - inputs.begin())];
      if (pad.line == 0) {
        pad = {line.number, event};
      } else if (pad.line != line.number) {
        notes.Add(line.number, PadInput(*input) + " is bound on line " + std::to_string(pad.line) +
                                   " already; not taken here");
      }
    }
  }

  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const MapperInput& input = inputs[i];
    const PadButtonInfo& info = InfoOf(input.button);
    const Bound& pad = bound[i];
    if (!info.padNumber) {
      if (pad.line == 0) {
        notes.Add(0, PadInput(input) + " is bound to nothing; Save writes " +
                         std::string(info.initialBinding));
      } else if (!SameIgnoringAsciiCase(pad.event, info.initialBinding)) {
        notes.Add(pad.line, PadInput(input) + " is bound to " + Quoted(pad.event) +
                                "; Save writes " + std::string(info.initialBinding));
      }
      continue;
    }
    if (pad.event.empty()) {
      s.Binding(input.button).clear();
    } else if (const auto key = KeyboardKey(pad.event)) {
      s.Binding(input.button) = *key;
    } else {
      s.Binding(input.button).clear();
      notes.Add(pad.line, PadInput(input) + " is bound to " + Quoted(pad.event) +
                              ", which the keyboard window does not offer; " +
                              std::string(PadButtonName(input.button)) + " key left empty");
    }
  }
}

bool NamesFoldersMapper(std::string_view name, const GameSettings& s) {
  // The card is FAT, whose names count in any case.
  const std::string folder = std::string(kCardRoot) + s.DosBoxDir + "/" + s.GameDir + "/";
  for (const std::string& dir : {std::string(), std::string("./"), folder}) {
    if (SameIgnoringAsciiCase(name, dir + std::string(kMapperFileName))) return true;
  }
  return false;
}

void TakeDefaultBindings(GameSettings& s) {
  // The pad's codes are those of the letters a to r, which DOSBox binds to their own keys.
  for (const MapperInput& input : MapperInputs()) {
    if (!InfoOf(input.button).padNumber) continue;
    s.Binding(input.button) = "key_" + std::string(1, static_cast<char>(input.code));
  }
}

}  // namespace orvandel::reading
