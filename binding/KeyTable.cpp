// SPDX-License-Identifier: GPL-3.0-or-later
#include "binding/KeyTable.h"

namespace orvandel {

namespace {

// By rows from the top, then from the left.
constexpr std::array<KeyButton, kKeyButtonCount> kKeys{{
    {16, 16, 23, 22, "SpeedButton1", "esc", "key_esc", "Escape"},
    {16, 56, 23, 22, "SpeedButton2", "F1", "key_f1", "F1"},
    {16, 80, 23, 22, "SpeedButton3", "F2", "key_f2", "F2"},
    {16, 104, 23, 22, "SpeedButton4", "F3", "key_f3", "F3"},
    {16, 128, 23, 22, "SpeedButton5", "F4", "key_f4", "F4"},
    {16, 160, 23, 22, "SpeedButton6", "F5", "key_f5", "F5"},
    {16, 184, 23, 22, "SpeedButton7", "F6", "key_f6", "F6"},
    {16, 208, 23, 22, "SpeedButton8", "F7", "key_f7", "F7"},
    {16, 232, 23, 22, "SpeedButton9", "F8", "key_f8", "F8"},
    {16, 264, 23, 22, "SpeedButton10", "F9", "key_f9", "F9"},
    {16, 288, 23, 22, "SpeedButton11", "F10", "key_f10", "F10"},
    {16, 312, 23, 22, "SpeedButton12", "F11", "key_f11", "F11"},
    {16, 336, 23, 22, "SpeedButton13", "F12", "key_f12", "F12"},
    {16, 520, 23, 22, "SpeedButton14", "Prn", "key_printscreen", "Print Screen"},
    {16, 544, 23, 22, "SpeedButton15", "ScL", "key_scrolllock", "Scroll Lock"},
    {16, 568, 23, 22, "SpeedButton16", "Pau", "key_pause", "Pause"},
    {64, 16, 23, 22, "SpeedButton17", "", std::nullopt, "Blank key"},
    {64, 40, 23, 22, "SpeedButton18", "1", "key_1", "1"},
    {64, 64, 23, 22, "SpeedButton19", "2", "key_2", "2"},
    {64, 88, 23, 22, "SpeedButton20", "3", "key_3", "3"},
    {64, 112, 23, 22, "SpeedButton21", "4", "key_4", "4"},
    {64, 136, 23, 22, "SpeedButton22", "5", "key_5", "5"},
    {64, 160, 23, 22, "SpeedButton23", "6", "key_6", "6"},
    {64, 184, 23, 22, "SpeedButton24", "7", "key_7", "7"},
    {64, 208, 23, 22, "SpeedButton25", "8", "key_8", "8"},
    {64, 232, 23, 22, "SpeedButton26", "9", "key_9", "9"},
    {64, 256, 23, 22, "SpeedButton27", "0", "key_0", "0"},
    {64, 280, 23, 22, "SpeedButton28", "-", "key_minus", "Minus"},
    {64, 304, 23, 22, "SpeedButton29", "=", "key_equals", "Equals"},
    {64, 328, 41, 22, "SpeedButton30", "<-", "key_bspace", "Backspace"},
    {64, 400, 23, 22, "SpeedButton81", "Ins", "key_insert", "Insert"},
    {64, 424, 23, 22, "SpeedButton82", "Hme", "key_home", "Home"},
    {64, 448, 23, 22, "SpeedButton83", "pUp", "key_pageup", "Page Up"},
    {64, 496, 23, 22, "SpeedButton87", "Num", "key_numlock", "Num Lock"},
    // With the prefix like every other name: DOSBox's mapper has no event "kp_divide".
    {64, 520, 23, 22, "SpeedButton88", "/", "key_kp_divide", "Keypad Divide"},
    {64, 544, 23, 22, "SpeedButton89", "*", "key_kp_multiply", "Keypad Multiply"},
    {64, 568, 23, 22, "SpeedButton99", "-", "key_kp_minus", "Keypad Minus"},
    {88, 16, 41, 22, "SpeedButton31", "TAB", "key_tab", "Tab"},
    {88, 64, 23, 22, "SpeedButton32", "q", "key_q", "Q"},
    {88, 88, 23, 22, "SpeedButton33", "w", "key_w", "W"},
    {88, 112, 23, 22, "SpeedButton34", "e", "key_e", "E"},
    {88, 136, 23, 22, "SpeedButton35", "r", "key_r", "R"},
    {88, 160, 23, 22, "SpeedButton36", "t", "key_t", "T"},
    {88, 184, 23, 22, "SpeedButton37", "y", "key_y", "Y"},
    {88, 208, 23, 22, "SpeedButton38", "u", "key_u", "U"},
    {88, 232, 23, 22, "SpeedButton39", "i", "key_i", "I"},
    {88, 256, 23, 22, "SpeedButton40", "o", "key_o", "O"},
    {88, 280, 23, 22, "SpeedButton41", "p", "key_p", "P"},
    {88, 304, 23, 22, "SpeedButton42", "[", "key_lbracket", "Left bracket"},
    {88, 328, 23, 22, "SpeedButton43", "]", "key_rbracket", "Right bracket"},
    {88, 400, 23, 22, "SpeedButton84", "Del", "key_delete", "Delete"},
    {88, 424, 23, 22, "SpeedButton85", "End", "key_end", "End"},
    {88, 448, 23, 22, "SpeedButton86", "pDn", "key_pagedown", "Page Down"},
    {88, 496, 23, 22, "SpeedButton90", "7", "key_kp_7", "Keypad 7"},
    {88, 520, 23, 22, "SpeedButton91", "8", "key_kp_8", "Keypad 8"},
    {88, 544, 23, 22, "SpeedButton92", "9", "key_kp_9", "Keypad 9"},
    {88, 568, 23, 46, "SpeedButton100", "+", "key_kp_plus", "Keypad Plus"},
    {112, 16, 49, 22, "SpeedButton45", "Caps", "key_capslock", "Caps Lock"},
    {112, 72, 23, 22, "SpeedButton46", "a", "key_a", "A"},
    {112, 96, 23, 22, "SpeedButton47", "s", "key_s", "S"},
    {112, 120, 23, 22, "SpeedButton48", "d", "key_d", "D"},
    {112, 144, 23, 22, "SpeedButton49", "f", "key_f", "F"},
    {112, 168, 23, 22, "SpeedButton50", "g", "key_g", "G"},
    {112, 192, 23, 22, "SpeedButton51", "h", "key_h", "H"},
    {112, 216, 23, 22, "SpeedButton52", "j", "key_j", "J"},
    {112, 240, 23, 22, "SpeedButton53", "k", "key_k", "K"},
    {112, 264, 23, 22, "SpeedButton54", "l", "key_l", "L"},
    {112, 288, 23, 22, "SpeedButton55", ";", "key_semicolon", "Semicolon"},
    {112, 312, 23, 22, "SpeedButton56", "'", "key_quote", "Apostrophe"},
    {112, 336, 41, 22, "SpeedButton44", "Enter", "key_enter", "Enter"},
    {112, 496, 23, 22, "SpeedButton93", "4", "key_kp_4", "Keypad 4"},
    {112, 520, 23, 22, "SpeedButton94", "5", "key_kp_5", "Keypad 5"},
    {112, 544, 23, 22, "SpeedButton95", "6", "key_kp_6", "Keypad 6"},
    {136, 16, 57, 22, "SpeedButton57", "LShift", "key_lshift", "Left Shift"},
    {136, 80, 23, 22, "SpeedButton58", "z", "key_z", "Z"},
    {136, 104, 23, 22, "SpeedButton59", "x", "key_x", "X"},
    {136, 128, 23, 22, "SpeedButton60", "c", "key_c", "C"},
    {136, 152, 23, 22, "SpeedButton61", "v", "key_v", "V"},
    {136, 176, 23, 22, "SpeedButton62", "b", "key_b", "B"},
    {136, 200, 23, 22, "SpeedButton63", "n", "key_n", "N"},
    {136, 224, 23, 22, "SpeedButton64", "m", "key_m", "M"},
    {136, 248, 23, 22, "SpeedButton65", ",", "key_comma", "Comma"},
    {136, 272, 23, 22, "SpeedButton66", ".", "key_period", "Period"},
    {136, 296, 23, 22, "SpeedButton67", "/", "key_slash", "Slash"},
    {136, 320, 57, 22, "SpeedButton68", "RShift", "key_rshift", "Right Shift"},
    {136, 424, 23, 22, "SpeedButton80", "", std::nullopt, "Up arrow"},
    {136, 496, 23, 22, "SpeedButton96", "1", "key_kp_1", "Keypad 1"},
    {136, 520, 23, 22, "SpeedButton97", "2", "key_kp_2", "Keypad 2"},
    {136, 544, 23, 22, "SpeedButton98", "3", "key_kp_3", "Keypad 3"},
    {136, 568, 23, 46, "SpeedButton101", "E", "key_kp_enter", "Keypad Enter"},
    {160, 16, 41, 22, "SpeedButton70", "LCtrl", "key_lctrl", "Left Ctrl"},
    {160, 64, 23, 22, "SpeedButton71", "\\", "key_backslash", "Backslash"},
    {160, 96, 41, 22, "SpeedButton72", "LAlt", "key_lalt", "Left Alt"},
    {160, 144, 105, 22, "SpeedButton73", "Space Bar", "key_space", "Space Bar"},
    {160, 256, 41, 22, "SpeedButton74", "RAlt", "key_ralt", "Right Alt"},
    {160, 304, 23, 22, "SpeedButton75", "`", std::nullopt, "Grave accent"},
    {160, 336, 39, 22, "SpeedButton76", "RCtrl", "key_rctrl", "Right Ctrl"},
    {160, 400, 23, 22, "SpeedButton77", "", std::nullopt, "Left arrow"},
    {160, 424, 23, 22, "SpeedButton78", "", std::nullopt, "Down arrow"},
    {160, 448, 23, 22, "SpeedButton79", "", std::nullopt, "Right arrow"},
    {160, 496, 41, 22, "SpeedButton102", "0", "key_kp_0", "Keypad 0"},
    {160, 544, 23, 22, "SpeedButton103", ".", "key_kp_period", "Keypad Period"},
}};

}  // namespace

// Gives out the table itself, not a copy, so references and pointers into it stay good for the
// whole run. A position in it is the button number that KeyNameAt takes, and it follows the rows
// on screen, not the digits in the control names: position 30 is SpeedButton81, while
// SpeedButton31 stands at 37. Reordering or inserting rows therefore changes which key a number
// means.
const std::array<KeyButton, kKeyButtonCount>& KeyTable() { return kKeys; }

// Finds a name by position and gives nothing in two cases the caller cannot tell apart: a number
// past the table, and a real key whose row holds no name. KeyBinding::PressKeyButton relies on
// this, since it picks a key only when a name comes back. Position 0 gives key_esc, 17 gives
// key_1, and 16, the blank key, gives nothing. The view points at a string literal, so it stays
// valid after the call.
std::optional<std::string_view> KeyNameAt(std::size_t button) {
  // The last of the 102 rows is position 101, so 102 is the first number refused. The type is
  // unsigned, which means a negative number converted on the way in arrives as a huge one and is
  // refused here too. Without the test, the indexing below would read outside the array.
  if (button >= kKeys.size()) return std::nullopt;
  // The row's optional is passed on as it is. Six rows hold no name: the blank key, the grave
  // accent and the four arrows.
  return kKeys[button].keyName;
}

// Searches the other way from KeyNameAt, from a name to its row. The names in the table are
// unique, so at most one row can match, whereas captions repeat: "-" stands at both 27 and 36, for
// key_minus and key_kp_minus, and could not identify a button. A name may well be missing from the
// table, for instance key_up, which the pad's Up button is bound to at first but no keyboard
// button produces.
const KeyButton* KeyOfName(std::string_view keyName) {
  // The loop must bind by reference: the address handed back has to be that of the row in the
  // table, and a copy would leave the caller with a pointer to a dead local.
  for (const auto& key : kKeys) {
    // The comparison is exact in case and spelling, so "Key_Esc" does not find key_esc. A row
    // without a name is unequal to every text, the empty one included, so the empty key of an
    // unbound pad button does not land on the blank key or an arrow.
    if (key.keyName == keyName) return &key;
  }
  // Callers have to test for this before they use the row.
  return nullptr;
}

}  // namespace orvandel
