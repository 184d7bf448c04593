// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/look/DeferredIcon.h"

#include <QIconEngine>
#include <QPixmap>
#include <optional>
#include <utility>

namespace orvandel::ui {

namespace {

// Stands in for an icon until one is needed: each request for a picture or a size goes through
// Icon(), which calls make_ the first time and answers from the kept result afterwards.
class DeferredIconEngine : public QIconEngine {
 public:
  DeferredIconEngine(std::function<QIcon()> make, bool empty)
      : make_(std::move(make)), empty_(empty) {}

  // The copy takes make_ but not icon_, so it calls make_ again on its own first request: make
  // must bear more than one call.
  QIconEngine* clone() const override { return new DeferredIconEngine(make_, empty_); }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // At ratio 1 the made icon's engine picks and scales as it would for that icon itself.
    return Icon().pixmap(size, 1.0, mode, state);
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  bool isNull() override { return empty_; }

 private:
  const QIcon& Icon() {
    // Even a null icon from make_ is kept and not asked for again.
    if (!icon_) icon_.emplace(make_());
    return *icon_;
  }

  std::function<QIcon()> make_;
  bool empty_;
  std::optional<QIcon> icon_;
};

}  // namespace

QIcon DeferredIcon(std::function<QIcon()> make, bool empty) {
  // The QIcon takes ownership of the engine.
  return QIcon(new DeferredIconEngine(std::move(make), empty));
}

}  // namespace orvandel::ui
