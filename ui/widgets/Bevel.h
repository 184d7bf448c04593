// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

namespace orvandel::ui {

// A bevelled frame: an etched rectangle, sunk into the face around it.
// It also draws the small squares set into it, which are no controls of their own.
class Bevel : public QWidget {
 public:
  using QWidget::QWidget;

  void AddInset(const QRect& place) { insets_.push_back(place); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QList<QRect> insets_;
};

}  // namespace orvandel::ui
