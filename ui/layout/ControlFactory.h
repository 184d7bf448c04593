// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include "ui/layout/ControlRow.h"

namespace orvandel::ui {

// Builds one control of a layout table on its parent, named and placed as the row says.
QWidget* CreateControl(const ControlRow& row, QWidget* parent);

}  // namespace orvandel::ui
