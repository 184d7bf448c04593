// SPDX-License-Identifier: GPL-3.0-or-later
// Renders both windows to PNG files in the directory given as the only argument. On a scaled
// screen (QT_SCALE_FACTOR) it renders only the main window's first page, named by the scale.
#include <QDir>
#include <QPixmap>
#include <QTabBar>
#include <QTimer>
#include <cstdio>

#include "binding/KeyBinding.h"
#include "ui/Application.h"
#include "ui/keyboard_window/KeyboardWindow.h"
#include "ui/main_window/MainWindow.h"
#include "ui/widgets/PageControl.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: orvandel_screenshots DIRECTORY\n", stderr);
    return 2;
  }
  orvandel::ui::Application application(argc, argv);
  const QDir out(QString::fromLocal8Bit(argv[1]));
  orvandel::KeyBinding binding;
  orvandel::ui::MainWindow form1(binding);
  form1.show();
  auto* pages = form1.findChild<orvandel::ui::PageControl*>(QStringLiteral("PageControl1"));
  bool ok = true;
  const int percent = qRound(application.devicePixelRatio() * 100);
  if (percent != 100) {
    return form1.grab().save(out.filePath(QStringLiteral("main-window-%1.png").arg(percent))) ? 0
                                                                                              : 1;
  }
  for (int page = 0; page < 3; ++page) {
    pages->ShowPage(page);
    ok &= form1.grab().save(out.filePath(QStringLiteral("main-window-page%1.png").arg(page + 1)));
  }
  pages->ShowPage(0);
  binding.BeginBinding(3);
  orvandel::ui::KeyboardWindow form2(binding, form1);
  form2.show();
  ok &= form2.grab().save(out.filePath(QStringLiteral("keyboard-window.png")));
  return ok ? 0 : 1;
}
