// SPDX-License-Identifier: GPL-3.0-or-later
#include "trial/DosBoxBinds.h"

#include <algorithm>
#include <string_view>

#include "output/GameFileWriters.h"

namespace orvandel {

namespace {

// One key DOSBox binds to one of its events: an SDL key code and the mapper's modifiers
// ("mod1" is Ctrl, "mod2" Alt), as its mapper file writes them.
struct DosBoxBind {
  std::string_view event;
  int code;
  std::string_view modifiers;
};

// What DOSBox 0.74 binds each of its events to when no mapper file says otherwise, in the
// order its mapper lists them. Joystick events have no keys and are left out.
constexpr DosBoxBind kDefaultBinds[] = {
    {"hand_shutdown", 290, "mod1"},
    {"hand_capmouse", 291, "mod1"},
    {"hand_fullscr", 13, "mod2"},
    {"hand_pause", 19, "mod2"},
    {"hand_mapper", 282, "mod1"},
    {"hand_speedlock", 293, "mod2"},
    {"hand_recwave", 287, "mod1"},
    {"hand_caprawmidi", 289, "mod1 mod2"},
    {"hand_scrshot", 286, "mod1"},
    {"hand_video", 286, "mod1 mod2"},
    {"hand_decfskip", 288, "mod1"},
    {"hand_incfskip", 289, "mod1"},
    {"hand_cycledown", 292, "mod1"},
    {"hand_cycleup", 293, "mod1"},
    {"hand_caprawopl", 288, "mod1 mod2"},
    {"hand_swapimg", 285, "mod1"},
    {"key_esc", 27, ""},
    {"key_f1", 282, ""},
    {"key_f2", 283, ""},
    {"key_f3", 284, ""},
    {"key_f4", 285, ""},
    {"key_f5", 286, ""},
    {"key_f6", 287, ""},
    {"key_f7", 288, ""},
    {"key_f8", 289, ""},
    {"key_f9", 290, ""},
    {"key_f10", 291, ""},
    {"key_f11", 292, ""},
    {"key_f12", 293, ""},
    {"key_grave", 96, ""},
    {"key_1", 49, ""},
    {"key_2", 50, ""},
    {"key_3", 51, ""},
    {"key_4", 52, ""},
    {"key_5", 53, ""},
    {"key_6", 54, ""},
    {"key_7", 55, ""},
    {"key_8", 56, ""},
    {"key_9", 57, ""},
    {"key_0", 48, ""},
    {"key_minus", 45, ""},
    {"key_equals", 61, ""},
    {"key_bspace", 8, ""},
    {"key_tab", 9, ""},
    {"key_q", 113, ""},
    {"key_w", 119, ""},
    {"key_e", 101, ""},
    {"key_r", 114, ""},
    {"key_t", 116, ""},
    {"key_y", 121, ""},
    {"key_u", 117, ""},
    {"key_i", 105, ""},
    {"key_o", 111, ""},
    {"key_p", 112, ""},
    {"key_lbracket", 91, ""},
    {"key_rbracket", 93, ""},
    {"key_enter", 13, ""},
    {"key_capslock", 301, ""},
    {"key_a", 97, ""},
    {"key_s", 115, ""},
    {"key_d", 100, ""},
    {"key_f", 102, ""},
    {"key_g", 103, ""},
    {"key_h", 104, ""},
    {"key_j", 106, ""},
    {"key_k", 107, ""},
    {"key_l", 108, ""},
    {"key_semicolon", 59, ""},
    {"key_quote", 39, ""},
    {"key_backslash", 92, ""},
    {"key_lshift", 304, ""},
    {"key_lessthan", 60, ""},
    {"key_z", 122, ""},
    {"key_x", 120, ""},
    {"key_c", 99, ""},
    {"key_v", 118, ""},
    {"key_b", 98, ""},
    {"key_n", 110, ""},
    {"key_m", 109, ""},
    {"key_comma", 44, ""},
    {"key_period", 46, ""},
    {"key_slash", 47, ""},
    {"key_rshift", 303, ""},
    {"key_lctrl", 306, ""},
    {"key_lalt", 308, ""},
    {"key_space", 32, ""},
    {"key_ralt", 307, ""},
    {"key_rctrl", 305, ""},
    {"key_printscreen", 316, ""},
    {"key_scrolllock", 302, ""},
    {"key_pause", 19, ""},
    {"key_insert", 277, ""},
    {"key_home", 278, ""},
    {"key_pageup", 280, ""},
    {"key_delete", 127, ""},
    {"key_end", 279, ""},
    {"key_pagedown", 281, ""},
    {"key_up", 273, ""},
    {"key_left", 276, ""},
    {"key_down", 274, ""},
    {"key_right", 275, ""},
    {"key_numlock", 300, ""},
    {"key_kp_divide", 267, ""},
    {"key_kp_multiply", 268, ""},
    {"key_kp_minus", 269, ""},
    {"key_kp_7", 263, ""},
    {"key_kp_8", 264, ""},
    {"key_kp_9", 265, ""},
    {"key_kp_plus", 270, ""},
    {"key_kp_4", 260, ""},
    {"key_kp_5", 261, ""},
    {"key_kp_6", 262, ""},
    {"key_kp_1", 257, ""},
    {"key_kp_2", 258, ""},
    {"key_kp_3", 259, ""},
    {"key_kp_enter", 271, ""},
    {"key_kp_0", 256, ""},
    {"key_kp_period", 266, ""},
    {"mod_1", 306, ""},
    {"mod_1", 305, ""},
    {"mod_2", 308, ""},
    {"mod_2", 307, ""},
};

bool IsPadCode(int code) {
  const auto& inputs = MapperInputs();
  return std::any_of(inputs.begin(), inputs.end(),
                     [code](const MapperInput& input) { return input.code == code; });
}

}  // namespace

std::vector<std::string> TryMapperLines(const GameSettings& settings) {
  std::vector<std::string> lines = MapperLines(settings);
  // A mapper file replaces every bind DOSBox has, so the keyboard's own keys are bound again,
  // one line per event, less the keys that stand for the pad.
  std::string line;
  std::string_view event;
  const auto flush = [&] {
    if (!line.empty()) lines.push_back(line);
    line.clear();
  };
  for (const DosBoxBind& bind : kDefaultBinds) {
    if (bind.event != event) {
      flush();
      event = bind.event;
    }
    if (IsPadCode(bind.code)) continue;
    if (line.empty()) line = std::string(bind.event);
    // Appended piece by piece: GCC 12 at -O3 takes a literal joined in front for an overlap.
    line.append(" \"key ").append(std::to_string(bind.code));
    if (!bind.modifiers.empty()) line.append(" ").append(bind.modifiers);
    line += "\"";
  }
  flush();
  return lines;
}

}  // namespace orvandel
