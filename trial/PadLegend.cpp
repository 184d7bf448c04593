// SPDX-License-Identifier: GPL-3.0-or-later
#include "trial/PadLegend.h"

#include <array>
#include <string_view>
#include <utility>

#include "binding/KeyTable.h"
#include "output/GameFileWriters.h"

namespace orvandel {

namespace {

// Names the mapper knows that no key of the on-screen keyboard produces: the arrows that the
// direction buttons start bound to.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kArrowWords{{
    {"key_up", "Up arrow"},
    {"key_left", "Left arrow"},
    {"key_down", "Down arrow"},
    {"key_right", "Right arrow"},
}};

// The spoken name, not the caption: captions repeat ("7" on the keypad and above the letters)
// and abbreviate ("pUp"); spoken names are whole words and unique.
std::string BindingInWords(const KeyName& name) {
  if (name.empty()) return "nothing";
  if (const KeyButton* key = KeyOfName(name)) return std::string(key->spokenName);
  for (const auto& [arrow, words] : kArrowWords) {
    if (arrow == name) return std::string(words);
  }
  return name;
}

}  // namespace

std::string PcKeyOfInput(int code) {
  if (code >= 'a' && code <= 'z') return std::string(1, static_cast<char>(code - 'a' + 'A'));
  if (code >= '0' && code <= '9') return std::string(1, static_cast<char>(code));
  return "key " + std::to_string(code);
}

std::vector<PadLegendRow> PadLegend(const GameSettings& settings) {
  std::vector<PadLegendRow> rows;
  for (const auto& pad : PadButtons()) {
    for (const auto& input : MapperInputs()) {
      if (input.button != pad.button) continue;
      rows.push_back(
          {pad.button, PcKeyOfInput(input.code), BindingInWords(settings.Binding(pad.button))});
    }
  }
  return rows;
}

std::string LegendLine(std::string_view padCaption, const PadLegendRow& row) {
  return std::string(padCaption) + " \u2014 press " + row.pcKey + " \u2014 " + row.binding;
}

}  // namespace orvandel
