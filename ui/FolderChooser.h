// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace orvandel::ui {

// Every folder chooser of the program, modal over parent, starting in start. Gives the chosen
// folder, or an empty text when the user cancelled.
QString ChooseFolder(QWidget* parent, const QString& title, const QString& start);

}  // namespace orvandel::ui
