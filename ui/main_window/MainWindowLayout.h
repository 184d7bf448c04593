// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>
#include <span>

#include "model/GameSettings.h"
#include "ui/layout/ControlRow.h"

namespace orvandel::ui {

// The main window's controls other than the pad buttons and their binding fields, in the
// order they are stacked (first is lowest).
std::span<const ControlRow> MainWindowControls();

// The pad buttons on page 1, each with its binding field. A button's caption is its
// PadButtonName. The ten with a pad number bind a key; U, L, D and R do nothing.
struct PadControl {
  PadButton button;
  const char* spokenName;  // the button in words, for screen readers; its field adds " key"
  const char* buttonName;
  QRect buttonPlace;
  const char* fieldName;
  QRect fieldPlace;
};
std::span<const PadControl> PadControls();

// The client area, below the menu bar.
inline constexpr QSize kClientAreaSize{572, 475};
inline constexpr QRect kPageControlPlace{8, 8, 561, 457};

// The tab pages' captions, first page first.
std::span<const char* const> PageCaptions();
// The lines of the info text on page 3.
std::span<const char* const> InfoLines();
// The controls in the order the Tab key moves the focus.
std::span<const char* const> TabOrder();

}  // namespace orvandel::ui
