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
  while (end < text.size() && !IsSpace(text[end])) ++end;
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

// A line as DOSBox's mapper reads it: the event name up to the first blank, then each input a
// text in double quotes that starts after a blank; anything else between them is passed over,
// and an input whose quote is not closed is dropped.
struct MapperLine {
  std::string_view event;
  std::vector<std::string_view> inputs;
  bool unclosed = false;
};

MapperLine ReadLine(std::string_view rest) {
  MapperLine line;
  line.event = Word(rest);
  // Save writes an unbound button as its input alone.
  if (line.event.starts_with('"')) {
    rest = std::string_view(
        line.event.data(), static_cast<std::size_t>(rest.data() + rest.size() - line.event.data()));
    line.event = {};
  }
  while (true) {
    while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
    if (rest.empty()) break;
    if (rest.front() != '"') {
      Word(rest);
      continue;
    }
    const auto close = rest.find('"', 1);
    if (close == std::string_view::npos) {
      line.unclosed = true;
      break;
    }
    line.inputs.push_back(rest.substr(1, close - 1));
    rest.remove_prefix(close + 1);
    while (!rest.empty() && !IsSpace(rest.front())) rest.remove_prefix(1);
  }
  return line;
}

// One key as an input names it: "key" and a number, then modifiers and "hold" in any order.
struct KeyInput {
  int code;
  std::string_view modifier;  // the first of mod1, mod2 and mod3, which the pad cannot hold
  bool hold = false;
};

std::optional<KeyInput> KeyCode(std::string_view input) {
  const std::string_view kind = Word(input);
  const std::string_view number = Word(input);
  if (!SameIgnoringAsciiCase(kind, "key") || number.empty() || number.size() > 4 ||
      !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  KeyInput key{std::stoi(std::string(number)), {}, false};
  for (std::string_view word = Word(input); !word.empty(); word = Word(input)) {
    if (word == "hold") {
      key.hold = true;
    } else if (word == "mod1" || word == "mod2" || word == "mod3") {
      if (key.modifier.empty()) key.modifier = word;
    } else {
      return std::nullopt;
    }
  }
  return key;
}

// Whether DOSBox's mapper has an event of this name: a key of the keyboard window, or one of
// its events of other kinds. A line of any other name binds nothing.
bool KnownEvent(std::string_view event) {
  std::string lower(event);
  std::transform(lower.begin(), lower.end(), lower.begin(), AsciiLower);
  if (KeyOfName(lower)) return true;
  // DOSBox's keys that the keyboard window does not offer.
  for (std::string_view key :
       {"key_up", "key_down", "key_left", "key_right", "key_grave", "key_lessthan"}) {
    if (lower == key) return true;
  }
  for (std::string_view kind : {"hand_", "mod_", "jbutton_", "jaxis_", "jhat_"}) {
    if (lower.starts_with(kind) && lower.size() > kind.size()) return true;
  }
  return false;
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
  LineReader lines(bytes, notes, LineReader::Nul::Keep);
  for (TextLine line; lines.Next(line);) {
    const auto nul = line.text.find('\0');
    if (nul != std::string_view::npos) {
      line.text = line.text.substr(0, nul);
      notes.Add(line.number, "the line holds a NUL byte; DOSBox's mapper reads it up to the NUL");
    }
    const MapperLine read = ReadLine(line.text);
    const bool binds = !read.event.empty() && KnownEvent(read.event);
    for (std::string_view text : read.inputs) {
      const auto key = KeyCode(text);
      if (!key) continue;
      const auto input = std::find_if(inputs.begin(), inputs.end(),
                                      [&](const MapperInput& i) { return i.code == key->code; });
      if (input == inputs.end()) continue;
      Bound& pad = bound[static_cast<std::size_t>(input - inputs.begin())];
      if (read.event.empty()) continue;  // an unbound button, as Save writes one
      if (!binds) {
        notes.Add(line.number, Quoted(line.text) + " binds nothing: " + Quoted(read.event) +
                                   " is no event of DOSBox's mapper, which ignores the line");
      } else if (!key->modifier.empty()) {
        notes.Add(line.number, PadInput(*input) + " binds " + Quoted(read.event) + " only with " +
                                   std::string(key->modifier) +
                                   " held, which the pad cannot; not taken");
      } else if (pad.line == 0) {
        pad = {line.number, read.event};
        if (key->hold) {
          notes.Add(line.number, PadInput(*input) + " holds " + Quoted(read.event) +
                                     " down until pressed again (hold); Save binds it plainly");
        }
      } else if (pad.line != line.number) {
        notes.Add(line.number, PadInput(*input) + " is bound on line " + std::to_string(pad.line) +
                                   " already; not taken here");
      }
    }
    if (read.unclosed) {
      notes.Add(line.number,
                "the line's last double quote is not closed; DOSBox's mapper "
                "drops that input");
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
