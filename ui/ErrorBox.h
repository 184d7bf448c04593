// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace orvandel::ui {

// Every message box of the program: title "Orvandel", an error icon and one OK button; an
// informative text, where there is one, beneath the text. The box is wide enough for its
// whole title.
void ShowErrorBox(const QString& text, const QString& informative = {});

}  // namespace orvandel::ui
