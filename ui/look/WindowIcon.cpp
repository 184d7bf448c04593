// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/look/WindowIcon.h"

#include <QDirIterator>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <optional>
#include <utility>

namespace orvandel::ui {

namespace {

// An icon of every PNG under a directory, read on first use.
class DeferredIconEngine : public QIconEngine {
 public:
  explicit DeferredIconEngine(QString directory) : directory_(std::move(directory)) {}

  QIconEngine* clone() const override { return new DeferredIconEngine(directory_); }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // At ratio 1 the files' engine picks and scales as it would for the icon itself.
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
  bool isNull() override { return Icon().isNull(); }

 private:
  const QIcon& Icon() {
    if (!icon_) {
      icon_.emplace();
      // Read as what they are: finding a file's format, or who else reads PNG, would load
      // every image plugin.
      QDirIterator files(directory_, {QStringLiteral("*.png")}, QDir::Files,
                         QDirIterator::Subdirectories);
      while (files.hasNext()) {
        QImageReader reader(files.next(), "png");
        reader.setAutoDetectImageFormat(false);
        if (const QImage image = reader.read(); !image.isNull()) {
          icon_->addPixmap(QPixmap::fromImage(image));
        }
      }
    }
    return *icon_;
  }

  QString directory_;
  std::optional<QIcon> icon_;
};

}  // namespace

QIcon WindowIcon() { return QIcon(new DeferredIconEngine(QStringLiteral(":/icons"))); }

}  // namespace orvandel::ui
