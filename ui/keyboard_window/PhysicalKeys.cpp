// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/keyboard_window/PhysicalKeys.h"

#include <QKeyEvent>

namespace orvandel::ui {

namespace {

// One way a key press can be reported, and the on-screen key it stands for. Several rows may share
// a name.
struct KeyRow {
  int key;
  bool keypad;  // the numeric pad's key of that symbol, whatever Num Lock makes of it
  std::string_view name;
};

// Key and keypad flag together identify a row, and no pair occurs twice, so the order of rows does
// not matter. Shifted symbols follow the US layout: an exclamation mark leads to key_1, just as
// the digit does. Keypad keys appear both as digits and as navigation keys, so 7 and Home with the
// keypad flag both give key_kp_7.
constexpr KeyRow kKeys[] = {
    {Qt::Key_A, false, "key_a"},
    {Qt::Key_B, false, "key_b"},
    {Qt::Key_C, false, "key_c"},
    {Qt::Key_D, false, "key_d"},
    {Qt::Key_E, false, "key_e"},
    {Qt::Key_F, false, "key_f"},
    {Qt::Key_G, false, "key_g"},
    {Qt::Key_H, false, "key_h"},
    {Qt::Key_I, false, "key_i"},
    {Qt::Key_J, false, "key_j"},
    {Qt::Key_K, false, "key_k"},
    {Qt::Key_L, false, "key_l"},
    {Qt::Key_M, false, "key_m"},
    {Qt::Key_N, false, "key_n"},
    {Qt::Key_O, false, "key_o"},
    {Qt::Key_P, false, "key_p"},
    {Qt::Key_Q, false, "key_q"},
    {Qt::Key_R, false, "key_r"},
    {Qt::Key_S, false, "key_s"},
    {Qt::Key_T, false, "key_t"},
    {Qt::Key_U, false, "key_u"},
    {Qt::Key_V, false, "key_v"},
    {Qt::Key_W, false, "key_w"},
    {Qt::Key_X, false, "key_x"},
    {Qt::Key_Y, false, "key_y"},
    {Qt::Key_Z, false, "key_z"},
    {Qt::Key_0, false, "key_0"},
    {Qt::Key_0, true, "key_kp_0"},
    {Qt::Key_1, false, "key_1"},
    {Qt::Key_1, true, "key_kp_1"},
    {Qt::Key_2, false, "key_2"},
    {Qt::Key_2, true, "key_kp_2"},
    {Qt::Key_3, false, "key_3"},
    {Qt::Key_3, true, "key_kp_3"},
    {Qt::Key_4, false, "key_4"},
    {Qt::Key_4, true, "key_kp_4"},
    {Qt::Key_5, false, "key_5"},
    {Qt::Key_5, true, "key_kp_5"},
    {Qt::Key_6, false, "key_6"},
    {Qt::Key_6, true, "key_kp_6"},
    {Qt::Key_7, false, "key_7"},
    {Qt::Key_7, true, "key_kp_7"},
    {Qt::Key_8, false, "key_8"},
    {Qt::Key_8, true, "key_kp_8"},
    {Qt::Key_9, false, "key_9"},
    {Qt::Key_9, true, "key_kp_9"},
    {Qt::Key_F1, false, "key_f1"},
    {Qt::Key_F2, false, "key_f2"},
    {Qt::Key_F3, false, "key_f3"},
    {Qt::Key_F4, false, "key_f4"},
    {Qt::Key_F5, false, "key_f5"},
    {Qt::Key_F6, false, "key_f6"},
    {Qt::Key_F7, false, "key_f7"},
    {Qt::Key_F8, false, "key_f8"},
    {Qt::Key_F9, false, "key_f9"},
    {Qt::Key_F10, false, "key_f10"},
    {Qt::Key_F11, false, "key_f11"},
    {Qt::Key_F12, false, "key_f12"},
    {Qt::Key_Exclam, false, "key_1"},
    {Qt::Key_At, false, "key_2"},
    {Qt::Key_NumberSign, false, "key_3"},
    {Qt::Key_Dollar, false, "key_4"},
    {Qt::Key_Percent, false, "key_5"},
    {Qt::Key_AsciiCircum, false, "key_6"},
    {Qt::Key_Ampersand, false, "key_7"},
    {Qt::Key_Asterisk, false, "key_8"},
    {Qt::Key_ParenLeft, false, "key_9"},
    {Qt::Key_ParenRight, false, "key_0"},
    {Qt::Key_Minus, false, "key_minus"},
    {Qt::Key_Underscore, false, "key_minus"},
    {Qt::Key_Equal, false, "key_equals"},
    {Qt::Key_Plus, false, "key_equals"},
    {Qt::Key_BracketLeft, false, "key_lbracket"},
    {Qt::Key_BraceLeft, false, "key_lbracket"},
    {Qt::Key_BracketRight, false, "key_rbracket"},
    {Qt::Key_BraceRight, false, "key_rbracket"},
    {Qt::Key_Semicolon, false, "key_semicolon"},
    {Qt::Key_Colon, false, "key_semicolon"},
    {Qt::Key_Apostrophe, false, "key_quote"},
    {Qt::Key_QuoteDbl, false, "key_quote"},
    {Qt::Key_Comma, false, "key_comma"},
    {Qt::Key_Less, false, "key_comma"},
    {Qt::Key_Period, false, "key_period"},
    {Qt::Key_Greater, false, "key_period"},
    {Qt::Key_Slash, false, "key_slash"},
    {Qt::Key_Question, false, "key_slash"},
    {Qt::Key_Backslash, false, "key_backslash"},
    {Qt::Key_Bar, false, "key_backslash"},
    {Qt::Key_Backspace, false, "key_bspace"},
    {Qt::Key_CapsLock, false, "key_capslock"},
    {Qt::Key_NumLock, false, "key_numlock"},
    {Qt::Key_ScrollLock, false, "key_scrolllock"},
    {Qt::Key_Print, false, "key_printscreen"},
    {Qt::Key_Pause, false, "key_pause"},
    {Qt::Key_Insert, false, "key_insert"},
    {Qt::Key_Delete, false, "key_delete"},
    {Qt::Key_Home, false, "key_home"},
    {Qt::Key_End, false, "key_end"},
    {Qt::Key_PageUp, false, "key_pageup"},
    {Qt::Key_PageDown, false, "key_pagedown"},
    {Qt::Key_AltGr, false, "key_ralt"},
    {Qt::Key_Slash, true, "key_kp_divide"},
    {Qt::Key_Asterisk, true, "key_kp_multiply"},
    {Qt::Key_Minus, true, "key_kp_minus"},
    {Qt::Key_Plus, true, "key_kp_plus"},
    {Qt::Key_Period, true, "key_kp_period"},
    {Qt::Key_Comma, true, "key_kp_period"},
    {Qt::Key_Insert, true, "key_kp_0"},
    {Qt::Key_End, true, "key_kp_1"},
    {Qt::Key_Down, true, "key_kp_2"},
    {Qt::Key_PageDown, true, "key_kp_3"},
    {Qt::Key_Left, true, "key_kp_4"},
    {Qt::Key_Clear, true, "key_kp_5"},
    {Qt::Key_Right, true, "key_kp_6"},
    {Qt::Key_Home, true, "key_kp_7"},
    {Qt::Key_Up, true, "key_kp_8"},
    {Qt::Key_PageUp, true, "key_kp_9"},
    {Qt::Key_Delete, true, "key_kp_period"},
};

// X keycodes (evdev codes plus 8) of the right-hand modifiers.
constexpr quint32 kRightShift = 62;
// The evdev code is 97, and 97 + 8 = 105.
constexpr quint32 kRightCtrl = 105;
// The evdev code is 100, and 100 + 8 = 108.
constexpr quint32 kRightAlt = 108;

// The numeric pad's keys by X keycode, whatever Num Lock makes of them: Wayland reports them
// without the keypad modifier, so by their symbols alone they would read as main-block keys.
struct KeypadRow {
  quint32 keycode;
  std::string_view name;
};
// These names must match the ones in the symbol table above, because the same physical key may be
// resolved through either table.
constexpr KeypadRow kKeypad[] = {
    {63, "key_kp_multiply"}, {79, "key_kp_7"},      {80, "key_kp_8"},       {81, "key_kp_9"},
    {82, "key_kp_minus"},    {83, "key_kp_4"},      {84, "key_kp_5"},       {85, "key_kp_6"},
    {86, "key_kp_plus"},     {87, "key_kp_1"},      {88, "key_kp_2"},       {89, "key_kp_3"},
    {90, "key_kp_0"},        {91, "key_kp_period"}, {106, "key_kp_divide"},
};

}  // namespace

// Tries the most specific evidence first: the keycode of a numeric pad key, then the side of a
// modifier, then the symbol with its keypad flag. The returned views point at string literals, so
// they never dangle. The keycode tables are consulted only if the caller says that the scan code
// is an xkb keycode.
std::optional<std::string_view> KeyNameOf(int key, Qt::KeyboardModifiers modifiers,
                                          quint32 nativeScanCode, bool xkbKeycodes) {
  // Must come before the symbol lookup. Keycode 79 with Num Lock off can arrive as a plain Home
  // key without the keypad modifier; the symbol table would answer key_home, while this loop gives
  // key_kp_7.
  if (xkbKeycodes) {
    for (const KeypadRow& row : kKeypad) {
      if (row.keycode == nativeScanCode) return row.name;
    }
  }
  // Qt reports the left and right modifier with the same key value, so only the keycode tells them
  // apart. Without xkb keycodes, or with a scan code of 0, the left name is used.
  const bool right = xkbKeycodes && (nativeScanCode == kRightShift ||
                                     nativeScanCode == kRightCtrl || nativeScanCode == kRightAlt);
  switch (key) {
    case Qt::Key_Shift:
      return right ? "key_rshift" : "key_lshift";
    case Qt::Key_Control:
      return right ? "key_rctrl" : "key_lctrl";
    case Qt::Key_Alt:
      // A right Alt that the layout turns into AltGr arrives as a different Qt key and misses this
      // case; its row in the symbol table gives the same key_ralt.
      return right ? "key_ralt" : "key_lalt";
    default:
      break;
  }
  // Reached by keypad keys too when their keycode is unavailable. The flag must match exactly: 7
  // with the modifier gives key_kp_7, and without it key_7.
  const bool keypad = modifiers & Qt::KeypadModifier;
  for (const KeyRow& row : kKeys) {
    if (row.key == key && row.keypad == keypad) return row.name;
  }
  // An unlisted key is not an error; the keyboard window then clicks nothing and the current pick
  // stays as it was.
  return std::nullopt;
}

std::optional<std::string_view> KeyNameOf(const QKeyEvent& event) {
  // Qt reads the keyboard through xkbcommon on every platform but these two, whose scan codes
  // mean something else; a synthesized event without one gives 0, which names no key.
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
  constexpr bool xkb = false;
#else
  // Decided at compile time. Where it is false, the other overload ignores the scan code, so
  // keypad keys are recognised by the modifier alone and Shift, Ctrl and Alt take their left
  // names.
  constexpr bool xkb = true;
#endif
  // Passing plain values keeps the lookup independent of the event object, so it can be called for
  // any combination of key, modifiers and scan code.
  return KeyNameOf(event.key(), event.modifiers(), event.nativeScanCode(), xkb);
}

}  // namespace orvandel::ui
