// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar, and the manual and About windows behind its Help menu.
#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include "ui/ErrorBox.h"
#include "ui/TopLevelHandler.h"
#include "ui/main_window/MainWindow.h"
#include "ui/main_window/MainWindowLayout.h"

namespace orvandel::ui {

namespace {

struct MenuEntry {
  const char* name;  // the action's object name
  const char* text;  // "&" before the letter that picks it with the menu open
  QKeyCombination shortcut;
  void (MainWindow::*act)();
};

}  // namespace

int MainWindow::BuildMenuBar() {
  auto* bar = new QMenuBar(this);
  bar->setObjectName(QStringLiteral("MenuBar"));
  // In the window: its height is part of the window's fixed size, and the client area's
  // controls keep their places below it.
  bar->setNativeMenuBar(false);
  const auto addEntries = [this](QMenu* menu, std::initializer_list<MenuEntry> entries) {
    for (const MenuEntry& entry : entries) {
      auto* action = menu->addAction(QString::fromUtf8(entry.text));
      action->setObjectName(QLatin1String(entry.name));
      if (entry.shortcut.key() != Qt::Key_unknown) action->setShortcut(entry.shortcut);
      connect(action, &QAction::triggered, this,
              [this, act = entry.act] { RunHandler([this, act] { (this->*act)(); }); });
    }
  };
  gameMenu_ = bar->addMenu(QStringLiteral("&Game"));
  gameMenu_->setObjectName(QStringLiteral("GameMenu"));
  // A menu is a window of its own: in the bar's font, not the one a platform theme sets.
  gameMenu_->setFont(font());
  addEntries(
      gameMenu_,
      {{"NewFromArchiveAction", "&New Game from Archive\u2026", Qt::CTRL | Qt::SHIFT | Qt::Key_N,
        &MainWindow::NewGameFromArchive},
       {"OpenAction", "&Open Game Config\u2026", Qt::CTRL | Qt::Key_O, &MainWindow::OpenGameConfig},
       {"SaveAction", "&Save Game Config", Qt::CTRL | Qt::Key_S, &MainWindow::SaveGameConfig},
       {"SaveInAction", "Save Game Config &In\u2026", Qt::CTRL | Qt::SHIFT | Qt::Key_S,
        &MainWindow::SaveGameConfigIn},
       {"TryAction", "&Try on This Computer", QKeyCombination(Qt::Key_F5),
        &MainWindow::TryOnThisComputer}});
  beforeQuit_ = gameMenu_->addSeparator();
  addEntries(gameMenu_, {{"QuitAction", "&Quit", Qt::CTRL | Qt::Key_Q, &MainWindow::Quit}});
  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("HelpMenu"));
  help->setFont(font());
  addEntries(help, {{"ManualAction", "Orvandel &Manual", QKeyCombination(Qt::Key_F1),
                     &MainWindow::ShowManual},
                    {"AboutAction", "&About Orvandel", QKeyCombination(Qt::Key_unknown),
                     &MainWindow::ShowAbout}});

  const int barHeight = bar->sizeHint().height();
  bar->setGeometry(0, 0, kClientAreaSize.width(), barHeight);
  return barHeight;
}

void MainWindow::AddGameAction(QAction* action) { gameMenu_->insertAction(beforeQuit_, action); }

void MainWindow::Quit() { close(); }

void MainWindow::ShowManual() {
  if (!manual_) {
    auto* browser = new QTextBrowser(this);
    browser->setWindowFlag(Qt::Window);
    browser->setObjectName(QStringLiteral("ManualWindow"));
    browser->setWindowTitle(QStringLiteral("Orvandel Manual"));
    browser->setAccessibleName(QStringLiteral("Orvandel Manual"));
    browser->setOpenLinks(false);
    // Text to read, in the desktop's font: the windows' bitmap font has one size and no bold,
    // so headings would look like the text around them.
    browser->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    // From its resource, so that its pictures are found beside it.
    browser->setSource(QUrl(QStringLiteral("qrc:/manual/manual.md")),
                       QTextDocument::MarkdownResource);
    browser->resize(760, 640);
    manual_ = browser;
  }
  manual_->show();
  manual_->raise();
  manual_->activateWindow();
}

void MainWindow::ShowAbout() {
  ShowAboutBox(
      this, QStringLiteral("About Orvandel"),
      QStringLiteral("<p><b>Orvandel %1</b></p>"
                     "<p>Prepares one DOS game at a time for the DOSBox emulator on the GP2X "
                     "handheld.</p>"
                     "<p>Free software under the GNU General Public License, version 3 or "
                     "later: you may share and change it under its terms. It comes with no "
                     "warranty.</p>")
          .arg(QApplication::applicationVersion()));
}

}  // namespace orvandel::ui
