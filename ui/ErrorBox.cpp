// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ErrorBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <algorithm>

namespace orvandel::ui {

namespace {

// A short message makes a narrow box, whose title bar would cut the title short: room for
// the title, bold in the system's title font, with an icon and three buttons beside it, each
// as wide as a desktop's bar is tall (about two lines of that font).
void KeepTitleWhole(QMessageBox& box) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  font.setBold(true);
  const QFontMetrics metrics(font);
  // With a font 20 pixels high and a style bar of 30, the bar counts as 40; a title 80 wide then
  // needs 80 + 160 + 20 = 260.
  const int bar = std::max(box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box),
                           2 * metrics.height());
  const int needed = metrics.horizontalAdvance(box.windowTitle()) + 4 * bar + metrics.height();
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    // The spacer takes a new row below the last and spans every column, so its minimum width
    // widens the whole box while its height adds nothing. Should the layout be something other
    // than a grid, the box keeps its own width.
    grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
}

void ShowBox(QMessageBox::Icon icon, const QString& text, const QString& informative,
             const QString& details = {}) {
  QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setObjectName(QStringLiteral("ErrorBox"));
  if (!informative.isEmpty()) box.setInformativeText(informative);
  if (!details.isEmpty()) box.setDetailedText(details);
  // Comes after the texts, since QMessageBox may lay itself out anew when they are set, which
  // would drop the spacer's row.
  KeepTitleWhole(box);
  box.exec();
}

}  // namespace

// Blocks until the box is answered. The list must hold at least one button, as its first entry is
// read for the default.
QMessageBox::StandardButton AskBox(const QString& text, const QString& informative,
                                   std::initializer_list<BoxButton> buttons) {
  QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                  QMessageBox::NoButton, QApplication::activeWindow());
  box.setObjectName(QStringLiteral("QuestionBox"));
  if (!informative.isEmpty()) box.setInformativeText(informative);
  for (const auto& [which, caption] : buttons) {
    box.addButton(which);
    if (!caption.isEmpty()) box.button(which)->setText(caption);
  }
  box.setDefaultButton(buttons.begin()->first);
  // Escape and the title bar's close button then count as Cancel, where the caller offers it.
  if (box.button(QMessageBox::Cancel)) box.setEscapeButton(QMessageBox::Cancel);
  KeepTitleWhole(box);
  box.exec();
  QAbstractButton* pressed = box.clickedButton();
  // Without a pressed button the answer is Cancel, even if the list had none, so callers must be
  // ready for it.
  return pressed ? box.standardButton(pressed) : QMessageBox::Cancel;
}

bool ShowDoneBox(const QString& name, const QString& text, const QString& informative,
                 const QString& extra, const QString& extraName) {
  QMessageBox box(QMessageBox::Information, QApplication::applicationName(), text, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setObjectName(name);
  if (!informative.isEmpty()) box.setInformativeText(informative);
  QPushButton* added = nullptr;
  if (!extra.isEmpty()) {
    // A button added by caption has no standard code of its own, so the pointer is kept to
    // recognise it after the box closes.
    added = box.addButton(extra, QMessageBox::AcceptRole);
    added->setObjectName(extraName);
  }
  KeepTitleWhole(box);
  box.exec();
  return added && box.clickedButton() == added;
}

// Qt builds and runs this box itself, so it gets neither an object name nor the title spacer here.
void ShowAboutBox(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::about(parent, title, text);
}

void ShowErrorBox(const QString& text, const QString& informative) {
  ShowBox(QMessageBox::Critical, text, informative);
}

void ShowNotesBox(const QString& text, const QStringList& lines) {
  // A box taller than the screen would hide its own OK button.
  constexpr qsizetype kShown = 12;
  // Twelve lines are shown whole; with 13, the first 12 are followed by "... and 1 more", and the
  // details repeat all 13.
  if (lines.size() <= kShown) {
    ShowBox(QMessageBox::Warning, text, lines.join(QLatin1Char('\n')));
    return;
  }
  QStringList shown = lines.first(kShown);
  shown << QStringLiteral("... and %1 more, under Show Details.").arg(lines.size() - kShown);
  ShowBox(QMessageBox::Warning, text, shown.join(QLatin1Char('\n')), lines.join(QLatin1Char('\n')));
}

}  // namespace orvandel::ui
