// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/legend_window/LegendWindow.h"

#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "reading/Notes.h"

namespace orvandel::ui {

namespace {

constexpr int kGap = 8;  // between the two windows' frames

}  // namespace

LegendWindow::LegendWindow(const std::vector<PadLegendRow>& rows, QWidget& mainWindow)
    : QWidget(&mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("TryLegend"));
  setWindowTitle(QStringLiteral("Pad Keys on This Computer"));
  // The main window keeps the keyboard: the game's keys go to DOSBox's window anyway.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_DeleteOnClose);

  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->setContentsMargins(kGap, kGap, kGap, kGap);
  layout->setSpacing(2);
  auto* heading = new QLabel(
      QString::fromUtf8("Pad button \u2014 the key to press here \u2014 what the game gets"), this);
  heading->setObjectName(QStringLiteral("LegendHeading"));
  layout->addWidget(heading);
  layout->addSpacing(4);
  for (const PadLegendRow& row : rows) {
    const QString line = QString::fromUtf8(LegendLine(PadButtonName(row.button), row));
    auto* label = new QLabel(line, this);
    label->setObjectName(QStringLiteral("LegendRow"));
    label->setTextFormat(Qt::PlainText);
    label->setAccessibleName(line);
    layout->addWidget(label);
  }
  layout->addSpacing(4);
  auto* others = new QLabel(QStringLiteral("Every other key types as usual."), this);
  others->setObjectName(QStringLiteral("LegendOthers"));
  layout->addWidget(others);
  PlaceBeside(mainWindow);
}

void LegendWindow::PlaceBeside(const QWidget& mainWindow) {
  adjustSize();
  const QRect main = mainWindow.frameGeometry();
  // Not shown yet, this window has no frame of its own: take the main window's.
  const QSize frame = main.size() - mainWindow.size();
  const int width = this->width() + frame.width();
  const QScreen* screen = mainWindow.screen();
  const QRect area = screen ? screen->availableGeometry() : main;
  int left = main.right() + 1 + kGap;
  if (left + width > area.right() + 1 && main.left() - kGap - width >= area.left()) {
    left = main.left() - kGap - width;
  }
  // On a screen too narrow for both, over the main window rather than off the screen.
  left = std::max(area.left(), std::min(left, area.right() + 1 - width));
  move(left, main.top());
}

}  // namespace orvandel::ui
