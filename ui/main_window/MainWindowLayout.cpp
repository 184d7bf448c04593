// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window/MainWindowLayout.h"

#include <array>

#include "reading/Notes.h"
#include "ui/main_window/Artwork.h"
#include "ui/main_window/PadPicture.h"

namespace orvandel::ui {

namespace {

using K = ControlKind;

// Common height of the one-line fields: the Edit and List rows take it as the last number of their
// place, and KeyField gives it to the binding fields. The tops are fixed numbers that do not
// follow it. In the left column they are 24 apart (24, 48, 72, 96, 120), so a height above 24
// would make neighbouring fields overlap.
constexpr int kField = kFieldHeight;

// A label the notes name its field by takes that name, so that a note points at it.
// clang-format off
constexpr std::array kMainWindow{
    ControlRow{K::Bevel, "Bevel1", 1, {0, 0, 249, 217}},
    ControlRow{K::Bevel, "Bevel2", 1, {288, 0, 265, 217}},
    ControlRow{K::Bevel, "Bevel3", 1, {0, 224, 553, 169}},
    ControlRow{K::Label, "Label1", 1, {48, 8, 0, 0}, "Gp2X DosBox Main Configuration"},
    ControlRow{K::Label, "Label2", 1, {8, 32, 0, 0}, kGameNameLabel, "Edit1"},
    ControlRow{K::Edit, "Edit1", 1, {96, 24, 105, kField}, "e.g. doom.gpe", nullptr, Holds(Field::GameName)},
    ControlRow{K::SpeedButton, "SpeedButton1", 1, {208, 24, 31, 22}, ".gpe", nullptr,
               Does(Handler::AppendGpeSuffix)},
    ControlRow{K::Label, "Label3", 1, {8, 56, 0, 0}, kDosBoxDirLabel, "Edit17"},
    ControlRow{K::Edit, "Edit17", 1, {96, 48, 145, kField}, "e.g. dosbox", nullptr, Holds(Field::DosBoxDir)},
    ControlRow{K::Label, "Label4", 1, {8, 80, 0, 0}, kGameDirLabel, "Edit2"},
    ControlRow{K::Edit, "Edit2", 1, {96, 72, 145, kField}, "e.g. games/doom", nullptr, Holds(Field::GameDir)},
    ControlRow{K::Label, "Label5", 1, {8, 104, 0, 0}, kGameExeLabel, "Edit18"},
    ControlRow{K::Edit, "Edit18", 1, {96, 96, 145, kField}, "e.g. DOOM.EXE", nullptr, Holds(Field::GameExe)},
    ControlRow{K::Label, "Label6", 1, {8, 128, 0, 0}, "GP2X Overclock", "ComboBox2"},
    // Only remembered by the save, never written: a text that is no item is simply no pick.
    ControlRow{K::List, "ComboBox2", 1, {96, 120, 145, kField}, "", nullptr,
               {.field = Field::Overclock, .items = OverclockItems, .pickOnly = true}},
    ControlRow{K::SpeedButton, "SpeedButton2", 1, {96, 160, 145, 22}, "Preview Paths", nullptr,
               Does(Handler::PreviewPaths)},
    ControlRow{K::Label, "Label7", 1, {8, 168, 0, 0}, "Preview PATHS:"},
    ControlRow{K::Label, "Label8", 1, {8, 184, 0, 0}, ".."},
    ControlRow{K::Label, "Label9", 1, {8, 200, 0, 0}, ".."},
    ControlRow{K::Label, "Label10", 1, {328, 8, 0, 0}, "Gp2X Virtual Hardware Configuration"},
    ControlRow{K::Label, "Label11", 1, {296, 32, 0, 0}, kCyclesListLabel, "ComboBox1"},
    ControlRow{K::List, "ComboBox1", 1, {384, 32, 161, kField}, "", nullptr,
               Lists(Field::Cycles, CyclesItems)},
    ControlRow{K::Label, "Label12", 1, {296, 64, 0, 0}, kRamListLabel, "ComboBox3"},
    ControlRow{K::List, "ComboBox3", 1, {384, 56, 161, kField}, "", nullptr,
               Lists(Field::Ram, RamItems)},
    ControlRow{K::Label, "Label13", 1, {296, 104, 0, 0}, "SoundCard"},
    ControlRow{K::CheckBox, "CheckBox1", 1, {360, 104, 89, 17}, "SoundBlaster", nullptr, Holds(Field::SoundBlaster)},
    ControlRow{K::CheckBox, "CheckBox2", 1, {360, 120, 89, 17}, "GUS", nullptr, Holds(Field::Gus)},
    ControlRow{K::CheckBox, "CheckBox3", 1, {360, 136, 89, 17}, "PC Speaker", nullptr, Holds(Field::PcSpeaker)},
    ControlRow{K::Label, "Label14", 1, {456, 104, 0, 0}, "Memory"},
    ControlRow{K::CheckBox, "CheckBox4", 1, {504, 104, 41, 17}, "XMS", nullptr, Holds(Field::Xms)},
    ControlRow{K::CheckBox, "CheckBox5", 1, {504, 120, 41, 17}, "EMS", nullptr, Holds(Field::Ems)},
    ControlRow{K::CheckBox, "CheckBox6", 1, {504, 136, 41, 17}, "UMB", nullptr, Holds(Field::Umb)},
    ControlRow{K::SpeedButton, "SpeedButton7", 1, {408, 160, 137, 22}, "Load Performance Settings"},
    ControlRow{K::SpeedButton, "SpeedButton8", 1, {408, 184, 137, 22}, "Load Compatibility Settings"},
    ControlRow{K::Label, "Label15", 1, {216, 232, 0, 0}, "Gp2X Virtual Keyboard "},
    ControlRow{K::Picture, "Image1", 1, {136, 248, 297, 137}, "", nullptr, Draws(PaintPad)},
    ControlRow{K::PushButton, "Button1", 1, {0, 400, 113, 25}, "Save Game Config", nullptr,
               Does(Handler::SaveGameConfig)},
    ControlRow{K::Label, "Label16", 2, {232, 184, 0, 0}, "Workin on it :D"},
    ControlRow{K::Bevel, "Bevel4", 3, {0, 0, 553, 113}},
    ControlRow{K::Bevel, "Bevel5", 3, {0, 120, 553, 305}},
    ControlRow{K::Picture, "Image2", 3, {16, -16, 521, 121}, "", nullptr, Draws(PaintBanner)},
    ControlRow{K::Picture, "Image3", 3, {192, 376, 185, 41}, "", nullptr, Draws(PaintLogo)},
    ControlRow{K::Memo, "Memo1", 3, {152, 136, 241, 225}},
    ControlRow{K::SpeedButton, "SpeedButton9", 0, {520, 8, 49, 17}, "Help"},
};
// clang-format on

constexpr QRect Pad(int left, int top, int width = 23, int height = 22) {
  // The default size is that of the square buttons; the shoulder, volume, Start and Select buttons
  // pass their own. QRect takes a width and height here, not a second corner: Pad(184, 280) covers
  // x 184 to 206 and y 280 to 301, which leaves two rows of pixels free above Left and Right at y
  // 304.
  return {left, top, width, height};
}
// The width has no default because it varies with the room beside a button: 57 in the left column,
// mostly 49 elsewhere, 41 for Select. That field starts at 416 instead of 408, so 416 + 41 ends at
// 457, level with R1's 408 + 49.
constexpr QRect KeyField(int left, int top, int width) { return {left, top, width, kField}; }

// The entries run in the order of their field names, Edit3 to Edit16, not in that of the pad, so a
// button is found by its PadButton value and not by its position here. Places are in the same page
// 1 coordinates as the Image1 row, {136, 248, 297, 137}, and each button lies within that picture:
// moving the picture means moving these too. The object names continue those of kMainWindow, and
// none may occur in both tables.
constexpr std::array kPad{
    PadControl{PadButton::L1, "L1", "SpeedButton16", Pad(160, 256, 73, 17), "Edit3",
               KeyField(80, 256, 57)},
    PadControl{PadButton::Up, "Up", "SpeedButton3", Pad(184, 280), "Edit4", KeyField(80, 280, 57)},
    PadControl{PadButton::Left, "Left", "SpeedButton4", Pad(160, 304), "Edit5",
               KeyField(80, 304, 57)},
    PadControl{PadButton::Down, "Down", "SpeedButton5", Pad(184, 328), "Edit6",
               KeyField(80, 328, 57)},
    PadControl{PadButton::Minus, "Volume down", "SpeedButton18", Pad(160, 360, 31, 9), "Edit7",
               KeyField(80, 352, 57)},
    PadControl{PadButton::Right, "Right", "SpeedButton6", Pad(208, 304), "Edit8",
               KeyField(240, 304, 49)},
    PadControl{PadButton::X, "X", "SpeedButton12", Pad(336, 312), "Edit9", KeyField(264, 280, 49)},
    PadControl{PadButton::A, "A", "SpeedButton10", Pad(336, 280), "Edit10", KeyField(264, 256, 49)},
    PadControl{PadButton::Start, "Start", "SpeedButton14", Pad(320, 352, 41, 17), "Edit11",
               KeyField(256, 336, 49)},
    PadControl{PadButton::Plus, "Volume up", "SpeedButton19", Pad(192, 360, 33, 9), "Edit12",
               KeyField(240, 360, 49)},
    PadControl{PadButton::R1, "R1", "SpeedButton17", Pad(336, 256, 65, 17), "Edit13",
               KeyField(408, 256, 49)},
    PadControl{PadButton::Y, "Y", "SpeedButton11", Pad(368, 288), "Edit14", KeyField(408, 288, 49)},
    PadControl{PadButton::B, "B", "SpeedButton13", Pad(368, 320), "Edit15", KeyField(408, 320, 49)},
    PadControl{PadButton::Select, "Select", "SpeedButton15", Pad(368, 352, 41, 17), "Edit16",
               KeyField(416, 352, 41)},
};

// The position ties a caption to its page: a ControlRow with page 3 belongs under the third entry,
// index 2, since page 0 is the window itself. Reordering the captions without renumbering the rows
// would put controls under the wrong tab.
constexpr const char* kPageCaptions[] = {
    "Set New Game For GP2X DosBox", "Predefined Games For GP2X DosBox", "Other Options And Info"};

// One entry is one line, and an empty string is a blank line. The version here is plain text,
// independent of QApplication::applicationVersion(), which the About window shows.
constexpr const char* kInfoLines[] = {
    "Orvandel",
    "",
    "A Free Config Tool for GP2X DosBox. ",
    "Simple enaugh to make your oldies-goldies ",
    "collection playable on superb Gp2X Handheld",
    "",
    "Orvandel version 0.2a",
    "",
    "Last Compilation: 08.08.2007",
    "---------------------------------------",
    "---------------------------------------",
    "",
    "BTW. This app is a first initial release and its coded ",
    "in 1hour, so dont expect any miracles :D.",
};

// Object names from both tables: Edit3 to Edit16 come from kPad, the rest from kMainWindow. The
// compiler does not check them, so a control renamed there must be renamed here. The order is not
// that of the screen: Edit2 follows Edit1 although Edit17 lies between them, and Edit17, Edit18
// and ComboBox3 come after Button1.
constexpr const char* kTabOrder[] = {
    "Edit1",     "Edit2",     "ComboBox1", "ComboBox2", "CheckBox1", "CheckBox2", "CheckBox3",
    "CheckBox4", "CheckBox5", "CheckBox6", "Edit3",     "Edit4",     "Edit5",     "Edit6",
    "Edit7",     "Edit8",     "Edit9",     "Edit10",    "Edit11",    "Edit12",    "Edit13",
    "Edit14",    "Edit15",    "Edit16",    "Button1",   "Edit17",    "Edit18",    "ComboBox3"};

}  // namespace

// The span views a constant array that lives as long as the program, so a caller may keep pointers
// to its rows.
std::span<const ControlRow> MainWindowControls() { return kMainWindow; }
// The length comes from the table, so an added entry reaches callers without a count to update
// here.
std::span<const PadControl> PadControls() { return kPad; }
// Index 0 is the caption of page 1.
std::span<const char* const> PageCaptions() { return kPageCaptions; }
std::span<const char* const> InfoLines() { return kInfoLines; }
// Gives names, not widgets: the caller has to look each one up among the controls it built.
std::span<const char* const> TabOrder() { return kTabOrder; }

}  // namespace orvandel::ui
