// SPDX-License-Identifier: GPL-3.0-or-later
// The windows' look under whatever the platform sets.
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QtTest>

#include "binding/KeyBinding.h"
#include "ui/Application.h"
#include "ui/keyboard_window/KeyboardWindow.h"
#include "ui/main_window/MainWindow.h"
#include "ui/widgets/PageControl.h"

using orvandel::KeyBinding;
using orvandel::ui::KeyboardWindow;
using orvandel::ui::MainWindow;

class LookTest : public QObject {
  Q_OBJECT

 private slots:
  // A platform theme sets the application's font as it starts and again whenever its
  // settings change; the windows' controls keep theirs, lists' drop-downs included.
  void aThemesFontChangesNoControl() {
    KeyBinding binding;
    MainWindow form(binding);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* pages = form.findChild<orvandel::ui::PageControl*>(QStringLiteral("PageControl1"));
    for (int page = pages->PageCount() - 1; page >= 0; --page) pages->ShowPage(page);
    KeyboardWindow keyboard(binding, form);
    for (auto* list : form.findChildren<QComboBox*>()) list->view();
    const auto fonts = [&] {
      QStringList seen;
      for (QWidget* window : {static_cast<QWidget*>(&form), static_cast<QWidget*>(&keyboard)}) {
        for (QWidget* control : window->findChildren<QWidget*>()) {
          const QFontInfo font(control->font());
          seen << QStringLiteral("%1 %2 %3 px")
                      .arg(control->objectName(), font.family())
                      .arg(font.pixelSize());
        }
      }
      return seen;
    };
    const QStringList before = fonts();
    const QFont platforms = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Serif"), 17));
    QCoreApplication::processEvents();
    const QStringList after = fonts();
    QApplication::setFont(platforms);
    QCOMPARE(after, before);
  }
};

int main(int argc, char** argv) {
  orvandel::ui::Application application(argc, argv);
  LookTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "LookTest.moc"
