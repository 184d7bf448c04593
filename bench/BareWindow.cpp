// SPDX-License-Identifier: GPL-3.0-or-later
// A floor of start-up: a Qt program that shows one empty window of the main window's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setFixedSize(572, 475);
  window.show();
  return application.exec();
}
