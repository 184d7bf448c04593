// SPDX-License-Identifier: GPL-3.0-or-later
// A floor of start-up for the main window: a menu bar of its two menus, and the first page's
// controls, at their places, as stock Qt widgets built the plainest way (the platform's style
// and font, a QTabWidget, no drawing of our own), with two empty pages behind it.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>

#include "reading/Notes.h"
#include "ui/Latin1.h"
#include "ui/main_window/MainWindowLayout.h"

using namespace orvandel::ui;

namespace {

// Builds the stock widget for one layout row, as a child of page, which owns and deletes it;
// callers may drop the returned pointer. Each kind has to set control, since the lines after the
// switch use it unchecked.
QWidget* StockControl(const ControlRow& row, QWidget* page) {
  const QString text = Latin1(row.text);
  QWidget* control = nullptr;
  switch (row.kind) {
    case ControlKind::Bevel:
    case ControlKind::Inset: {
      auto* frame = new QFrame(page);
      frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
      control = frame;
      break;
    }
    case ControlKind::Label:
      control = new QLabel(text, page);
      break;
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(page);
      edit->setPlaceholderText(text);
      control = edit;
      break;
    }
    case ControlKind::List: {
      auto* list = new QComboBox(page);
      list->setEditable(true);
      for (const std::string_view item : row.role.items()) list->addItem(Latin1(item));
      // An empty combo box selects the first item added to it; -1 undoes that, so the edit field
      // starts blank.
      list->setCurrentIndex(-1);
      control = list;
      break;
    }
    case ControlKind::CheckBox:
      control = new QCheckBox(text, page);
      break;
    case ControlKind::SpeedButton:
    case ControlKind::PushButton:
      control = new QPushButton(text, page);
      break;
    // A bare widget only holds the place: it paints nothing of its own.
    case ControlKind::Picture:
    case ControlKind::Memo:
      control = new QWidget(page);
      break;
  }
  control->setObjectName(QLatin1String(row.name));
  // A row of zero width gives only a position: the widget then takes its size from its own size
  // hint when shown.
  if (row.place.width() > 0) {
    control->setGeometry(row.place);
  } else {
    control->move(row.place.topLeft());
  }
  return control;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  auto* bar = new QMenuBar(&window);
  // Keeps the bar inside the window even on platforms with a global menu bar, so that its height
  // counts below.
  bar->setNativeMenuBar(false);
  QMenu* game = bar->addMenu(QStringLiteral("&Game"));
  for (const char* text : {"&Open Game Config\u2026", "&Save Game Config",
                           "Save Game Config &In\u2026", "&Try on This Computer"}) {
    game->addAction(QString::fromUtf8(text));
  }
  game->addSeparator();
  game->addAction(QStringLiteral("&Quit"));
  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  help->addAction(QStringLiteral("Orvandel &Manual"));
  help->addAction(QStringLiteral("&About Orvandel"));
  // Asked only once both menus are in, as the hint depends on them. No layout manages the window,
  // so the height is added by hand: with a bar 22 pixels high, the client area starts at y = 22
  // and the window is 22 taller than it.
  const int barHeight = bar->sizeHint().height();
  bar->setGeometry(0, 0, kClientAreaSize.width(), barHeight);
  auto* client = new QWidget(&window);
  client->setGeometry(QRect(QPoint(0, barHeight), kClientAreaSize));
  window.setFixedSize(kClientAreaSize + QSize(0, barHeight));
  auto* pages = new QTabWidget(client);
  pages->setGeometry(kPageControlPlace);
  QWidget* first = nullptr;
  for (const char* caption : PageCaptions()) {
    // Made without a parent because addTab hands the page to the tab widget.
    auto* page = new QWidget;
    pages->addTab(page, QLatin1String(caption));
    if (!first) first = page;
  }
  // Page 1 rows go on the first tab and page 0 rows straight on the client area, outside the tabs;
  // rows of other pages are skipped.
  for (const ControlRow& row : MainWindowControls()) {
    if (row.page == 1) StockControl(row, first);
    if (row.page == 0) StockControl(row, client);
  }
  for (const PadControl& pad : PadControls()) {
    auto* button = new QPushButton(Latin1(orvandel::PadButtonName(pad.button)), first);
    button->setGeometry(pad.buttonPlace);
    auto* field = new QLineEdit(first);
    field->setReadOnly(true);
    field->setGeometry(pad.fieldPlace);
  }
  window.show();
  return application.exec();
}
