// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

namespace orvandel::ui {

// Every message box of the program goes through here, so that each looks alike and a test
// meets it under a known object name. Title "Orvandel" and an OK button, unless said otherwise;
// an informative text, where there is one, beneath the text. The box is wide enough for its
// whole title.

// With an error icon.
void ShowErrorBox(const QString& text, const QString& informative = {});

// With a warning icon: what an open did not take, one line each. A long list is cut short
// beneath the text and given whole behind the box's details button.
void ShowNotesBox(const QString& text, const QStringList& lines);

// With an information icon, under the object name given: how a piece of work ended. With an
// extra caption, a button of that caption and the name extraName beside OK; gives whether that
// one was pressed.
bool ShowDoneBox(const QString& name, const QString& text, const QString& informative,
                 const QString& extra = {}, const QString& extraName = {});

// With a question icon and the buttons given, each with its text (empty: the button's own),
// the first the default. Gives the one pressed, Cancel when the box was closed otherwise.
using BoxButton = std::pair<QMessageBox::StandardButton, QString>;
QMessageBox::StandardButton AskBox(const QString& text, const QString& informative,
                                   std::initializer_list<BoxButton> buttons);

// The program's About box, over parent, as the desktop draws one: rich text, the program's
// icon, and its own title.
void ShowAboutBox(QWidget* parent, const QString& title, const QString& text);

}  // namespace orvandel::ui
