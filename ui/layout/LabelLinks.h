// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

#include "ui/layout/ControlIndex.h"
#include "ui/layout/ControlRow.h"

namespace orvandel::ui {

// Makes each label the buddy of the control it names and gives that control the label's text
// as its accessible name (a list also as its description, which is what gets announced).
void LinkLabels(std::span<const ControlRow> rows, const ControlIndex& controls);

}  // namespace orvandel::ui
