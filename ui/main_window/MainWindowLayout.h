// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <span>

#include "model/GameSettings.h"
#include "ui/layout/ControlRow.h"

namespace orvandel::ui {

// The main window's controls other than the pad buttons and their binding fields, in the
// order they are stacked (first is lowest).
std::span<const ControlRow> MainWindowControls();

// The pad buttons on page 1, each with its binding field. U, L, D and R have no handler.
struct PadControl {
  PadButton button;
  const char* buttonName;
  QRect buttonPlace;
  const char* fieldName;
  QRect fieldPlace;
};
std::span<const PadControl> PadControls();

}  // namespace orvandel::ui
