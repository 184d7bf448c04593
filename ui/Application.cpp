// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Application.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <cmath>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "output/OutputError.h"
#include "ui/ErrorBox.h"

namespace orvandel::ui {

namespace {

constexpr const char* kWindowFamily = "MS Sans Serif";
constexpr const char* kLookAlikeFile = "/usr/share/wine/fonts/ms_sans_serif.ttf";
// Its outline sibling of the same metrics, for scaled screens: the bitmap look-alike has
// strikes for 100 % only and comes out letter-spaced at any other scale.
constexpr const char* kScalableFamily = "Tahoma";
constexpr const char* kScalableFile = "/usr/share/wine/fonts/tahoma.ttf";

// The colours a look is drawn in, as a cache key: each widget's palette is its own object.
size_t ColoursKey(const QPalette& palette) {
  size_t key = 0;
  for (int role = 0; role < QPalette::NColorRoles; ++role) {
    key = qHashMulti(key, palette.color(static_cast<QPalette::ColorRole>(role)).rgba());
  }
  return key;
}

// The platform's style, with the tighter check boxes of the fixed layout: a 41 pixel wide
// "XMS" box must show its whole caption.
class CompactStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_CheckBoxLabelSpacing) return 3;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }

  // The main window shows a dozen text fields of a few sizes and six alike check boxes, each
  // drawn with antialiased curves: each look is drawn once and copied.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    const qreal ratio = painter->device()->devicePixelRatio();
    // A fractional scale would round the copy's size to whole pixels.
    if ((element != PE_FrameLineEdit && element != PE_IndicatorCheckBox) ||
        ratio != std::floor(ratio)) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    const QSize size = option->rect.size();
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    const QString key = QStringLiteral("orvandel-%1-%2x%3-%4-%5-%6-%7-%8")
                            .arg(element)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(static_cast<uint>(option->state))
                            .arg(ColoursKey(option->palette))
                            .arg(ratio)
                            .arg(option->direction)
                            .arg(frame ? frame->lineWidth * 16 + int(frame->features) : -1);
    QPixmap look;
    if (!QPixmapCache::find(key, &look)) {
      look = QPixmap(size * ratio);
      look.setDevicePixelRatio(ratio);
      look.fill(Qt::transparent);
      QPainter lookPainter(&look);
      // The option as its own type, moved to the copy's corner.
      const auto draw = [&](auto copy) {
        copy.rect = QRect(QPoint(), size);
        QProxyStyle::drawPrimitive(element, &copy, &lookPainter, widget);
      };
      if (frame) {
        draw(*frame);
      } else if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
        draw(*button);
      } else {
        draw(*option);
      }
      lookPainter.end();
      QPixmapCache::insert(key, look);
    }
    painter->drawPixmap(option->rect.topLeft(), look);
  }
};

// The window icon's files (every PNG under the directory), found and decoded when a platform
// first asks for a picture of it: the offscreen platform never does, and decoding every size
// would cost start-up a tenth.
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

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // Only the name: a display name would be appended to every window title.
  setApplicationName(QStringLiteral("Orvandel"));
  setApplicationVersion(QStringLiteral(ORVANDEL_VERSION));
  setDesktopFileName(QStringLiteral(ORVANDEL_APP_ID));
  // Every window and every error box takes the application's icon.
  setWindowIcon(QIcon(new DeferredIconEngine(QStringLiteral(":/icons"))));
  setFont(WindowFont());
  setStyle(new CompactStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
  // An opaque grey for the example texts of empty fields: the bitmap font's glyphs are drawn
  // without the translucency of the style's placeholder colour.
  QPalette colours = palette();
  const QColor text = colours.color(QPalette::Text), base = colours.color(QPalette::Base);
  colours.setColor(QPalette::PlaceholderText,
                   QColor((text.red() + 2 * base.red()) / 3, (text.green() + 2 * base.green()) / 3,
                          (text.blue() + 2 * base.blue()) / 3));
  setPalette(colours);
}

void RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const OutputError& e) {
    // File names reach the core as the locale's 8-bit bytes, and come back so.
    ShowErrorBox(QString::fromLocal8Bit(ErrorBoxText(e.what())),
                 QString::fromLocal8Bit(e.Details()));
  } catch (const std::exception& e) {
    ShowErrorBox(QString::fromLocal8Bit(ErrorBoxText(e.what())));
  } catch (...) {
    ShowErrorBox(QString::fromLocal8Bit(ErrorBoxText("Unexpected error")));
  }
}

QFont WindowFont() {
  // The family itself, not what fontconfig would substitute for the name.
  const auto family = [](const char* name, const char* file) {
    if (QFontDatabase::families().contains(QLatin1String(name))) return QString::fromLatin1(name);
    if (QFile::exists(QLatin1String(file))) {
      const QStringList families = QFontDatabase::applicationFontFamilies(
          QFontDatabase::addApplicationFont(QLatin1String(file)));
      if (!families.isEmpty()) return families.first();
    }
    return QString();
  };
  const QString window = family(kWindowFamily, kLookAlikeFile);
  const bool scaled = qApp && qApp->devicePixelRatio() != 1.0;
  if (!window.isEmpty() && !(scaled && !QFontDatabase::isSmoothlyScalable(window))) {
    QFont font(window, 8);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferBitmap | QFont::PreferNoShaping));
    return font;
  }
  if (const QString outline = family(kScalableFamily, kScalableFile); !outline.isEmpty()) {
    return QFont(outline, 8);
  }
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(11);
  return font;
}

}  // namespace orvandel::ui
