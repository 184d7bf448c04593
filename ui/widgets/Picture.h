// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include "ui/layout/ControlRow.h"

namespace orvandel::ui {

// A picture drawn by code, antialiased. Transparent: what is not drawn shows the page
// through, and clicks go to what lies beneath.
class Picture : public QWidget {
 public:
  Picture(PaintPicture paint, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  PaintPicture paint_;
};

}  // namespace orvandel::ui
