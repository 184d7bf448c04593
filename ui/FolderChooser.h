// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "ui/Remembered.h"

class QWidget;

namespace orvandel::ui {

// Every folder chooser of the program, modal over parent. It starts in the folder last chosen
// for purpose, else in fallback, else in ~/gp2x, where the handheld's games are usually kept,
// else in the home folder; the folder chosen is kept for purpose. Gives the chosen folder, or
// an empty text when the user cancelled.
QString ChooseFolder(QWidget* parent, const QString& title, Kept purpose,
                     const QString& fallback = {});

}  // namespace orvandel::ui
