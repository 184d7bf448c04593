// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>

namespace orvandel::ui {

// A push button that never takes the keyboard focus and draws its caption across its whole
// face, so that even the 9 pixel high pad buttons show theirs. It draws its own flat 3D frame:
// a window holds a hundred of these and must open at once.
class SpeedButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit SpeedButton(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace orvandel::ui
