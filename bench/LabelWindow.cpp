// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of start-up for a window that shows text: the main window's size with one label,
// so that it pays the font system's set-up as every window with a caption does.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setFixedSize(572, 475);
  auto* label = new QLabel(QStringLiteral("Gp2X DosBox Main Configuration"), &window);
  label->move(56, 44);
  window.show();
  return application.exec();
}
