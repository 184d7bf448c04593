// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/keyboard_window/KeyboardWindowLayout.h"

#include <array>

namespace orvandel::ui {

namespace {

using K = ControlKind;

// clang-format off
constexpr std::array kKeyboardWindow{
    ControlRow{K::Bevel, "Bevel1", 0, {8, 8, 601, 41}},
    ControlRow{K::Bevel, "Bevel2", 0, {8, 56, 377, 137}},
    ControlRow{K::Bevel, "Bevel3", 0, {392, 56, 89, 137}},
    ControlRow{K::Bevel, "Bevel4", 0, {488, 56, 121, 137}},
    ControlRow{K::Inset, "Bevel5", 0, {400, 24, 9, 9}},
    ControlRow{K::Inset, "Bevel6", 0, {432, 24, 9, 9}},
    ControlRow{K::Inset, "Bevel7", 0, {464, 24, 9, 9}},
    ControlRow{K::Label, "Label1", 0, {16, 208, 0, 0},
               "Click on a keyboard key and 'Use Key' to bind it to your gp2x pad"},
    ControlRow{K::PushButton, "Button1", 0, {8, 232, 601, 25}, "Use Key", nullptr,
               Does(Handler::UseKey)},
    ControlRow{K::Edit, "Edit1", 0, {488, 200, 121, kFieldHeight}},
};
// clang-format on

}  // namespace

// The span refers to a constant array with static storage, so it stays valid for the whole run.
// The window creates the rows in this order and later looks up Button1 and Edit1 by name, so
// renaming either row means changing that lookup as well.
std::span<const ControlRow> KeyboardWindowControls() { return kKeyboardWindow; }

}  // namespace orvandel::ui
