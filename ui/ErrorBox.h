// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace orvandel::ui {

// Every message box of the program: title "Orvandel" and one OK button; an informative text,
// where there is one, beneath the text. The box is wide enough for its whole title.

// With an error icon.
void ShowErrorBox(const QString& text, const QString& informative = {});

// With a warning icon: what an open did not take, one line each. A long list is cut short
// beneath the text and given whole behind the box's details button.
void ShowNotesBox(const QString& text, const QStringList& lines);

}  // namespace orvandel::ui
