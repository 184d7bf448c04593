// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/FileLines.h"
#include "output/GameFileWriters.h"

namespace orvandel {

namespace {

// The order and codes under which the handheld's emulator reports its pad.
constexpr std::array<MapperInput, kPadButtonCount> kMapperInputs{{
    {PadButton::Up, 97},
    {PadButton::Left, 99},
    {PadButton::Down, 101},
    {PadButton::Right, 103},
    {PadButton::B, 110},
    {PadButton::X, 112},
    {PadButton::A, 109},
    {PadButton::Y, 111},
    {PadButton::Start, 105},
    {PadButton::Select, 106},
    {PadButton::L1, 107},
    {PadButton::R1, 108},
    {PadButton::Minus, 114},
    {PadButton::Plus, 113},
}};

}  // namespace

// The table is a compile-time constant with static storage, so the reference stays valid for the
// whole run and callers see the same order that MapperLines writes.
const std::array<MapperInput, kPadButtonCount>& MapperInputs() { return kMapperInputs; }

// Yields one line per table row, in table order. The row for Up, code 97, becomes the button's
// binding followed by a space and "key 97", with the double quotes part of the text.
std::vector<std::string> MapperLines(const GameSettings& settings) {
  std::vector<std::string> lines;
  lines.reserve(kMapperInputs.size());
  for (auto [button, code] : kMapperInputs) {
    lines.push_back(settings.Binding(button) + " \"key " + std::to_string(code) + "\"");
  }
  return lines;
}

// The lines are all built before WriteLines is entered, so an exception while building them leaves
// the file untouched by this call.
void WriteMapperFile(TextOutputFile& file, const GameSettings& settings) {
  WriteLines(file, kMapperFileName, MapperLines(settings));
}

}  // namespace orvandel
