// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>
#include <string>

#include "model/GameSettings.h"

// In the enums' own namespace, where GoogleTest's printer and a test's message find them: a
// failure then says "PadButton::L1", not a number or a byte dump.
namespace orvandel {

// Turns button and settings-field values into their qualified source names, for test messages.
// Both EnumName overloads work alike: a switch returns the name of a known value, and anything
// else falls through to the type's name with the number in brackets. The stream operators only
// pass that text on, so printed values and names built by hand cannot differ.
inline std::string EnumName(PadButton pad) {
  switch (pad) {
    case PadButton::Up:
      return "PadButton::Up";
    case PadButton::Left:
      return "PadButton::Left";
    case PadButton::Down:
      return "PadButton::Down";
    case PadButton::Right:
      return "PadButton::Right";
    case PadButton::L1:
      return "PadButton::L1";
    case PadButton::R1:
      return "PadButton::R1";
    case PadButton::A:
      return "PadButton::A";
    case PadButton::Y:
      return "PadButton::Y";
    case PadButton::B:
      return "PadButton::B";
    case PadButton::X:
      return "PadButton::X";
    case PadButton::Select:
      return "PadButton::Select";
    case PadButton::Start:
      return "PadButton::Start";
    case PadButton::Plus:
      return "PadButton::Plus";
    case PadButton::Minus:
      return "PadButton::Minus";
  }
  // Reached by a value cast from a number that no case names: 99 would read "PadButton(99)". With
  // no default in the switch, a compiler can warn when a new enumerator lacks its case.
  return "PadButton(" + std::to_string(static_cast<int>(pad)) + ")";
}

inline std::string EnumName(Field field) {
  switch (field) {
    case Field::GameName:
      return "Field::GameName";
    case Field::DosBoxDir:
      return "Field::DosBoxDir";
    case Field::GameDir:
      return "Field::GameDir";
    case Field::GameExe:
      return "Field::GameExe";
    case Field::Overclock:
      return "Field::Overclock";
    case Field::Cycles:
      return "Field::Cycles";
    case Field::Ram:
      return "Field::Ram";
    case Field::SoundBlaster:
      return "Field::SoundBlaster";
    case Field::Gus:
      return "Field::Gus";
    case Field::PcSpeaker:
      return "Field::PcSpeaker";
    case Field::Xms:
      return "Field::Xms";
    case Field::Ems:
      return "Field::Ems";
    case Field::Umb:
      return "Field::Umb";
    // Says only that a binding is meant, not of which button; a message that needs the button must
    // print its PadButton too.
    case Field::Binding:
      return "Field::Binding";
  }
  return "Field(" + std::to_string(static_cast<int>(field)) + ")";
}

inline std::ostream& operator<<(std::ostream& os, PadButton pad) { return os << EnumName(pad); }
inline std::ostream& operator<<(std::ostream& os, Field field) { return os << EnumName(field); }

}  // namespace orvandel
