// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/look/WindowFont.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>

namespace orvandel::ui {

namespace {

constexpr const char* kWindowFamily = "MS Sans Serif";
constexpr const char* kLookAlikeFile = "/usr/share/wine/fonts/ms_sans_serif.ttf";
// Its outline sibling of the same metrics, for scaled screens: the bitmap look-alike has
// strikes for 100 % only and comes out letter-spaced at any other scale.
constexpr const char* kScalableFamily = "Tahoma";
constexpr const char* kScalableFile = "/usr/share/wine/fonts/tahoma.ttf";
// The look-alike's one bitmap size, its 8 points at 96 DPI.
constexpr int kWindowPixels = 13;
// Tahoma's 8 points at 96 DPI would be 11 px, a twentieth wider than the bitmaps: the longest
// captions would touch the edges of their buttons.
constexpr int kScalablePixels = 10;
// Without either: the system's sans, no larger than 11 px and no smaller than 8 px, sized so
// that the widest caption, on its 137 px button, leaves the frame and a margin room.
constexpr int kFallbackPixels = 11;
constexpr int kFallbackLeast = 8;
constexpr const char* kWidestCaption = "Load Compatibility Settings";
constexpr int kWidestCaptionRoom = 120;

}  // namespace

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
  const auto whole = [](QFont font) {
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
  };
  const QString window = family(kWindowFamily, kLookAlikeFile);
  const bool scaled = qApp && qApp->devicePixelRatio() != 1.0;
  if (!window.isEmpty() && !(scaled && !QFontDatabase::isSmoothlyScalable(window))) {
    QFont font(window);
    font.setPixelSize(kWindowPixels);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferBitmap | QFont::PreferNoShaping));
    return whole(font);
  }
  if (const QString outline = family(kScalableFamily, kScalableFile); !outline.isEmpty()) {
    QFont font(outline);
    font.setPixelSize(kScalablePixels);
    return whole(font);
  }
  // Any other sans is wider than the look-alike: the largest size at which the widest caption
  // of the layout still fits its button, as it does in the look-alike.
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  for (int pixels = kFallbackPixels; pixels > kFallbackLeast; --pixels) {
    font.setPixelSize(pixels);
    if (QFontMetrics(font).horizontalAdvance(QLatin1String(kWidestCaption)) <= kWidestCaptionRoom) {
      break;
    }
  }
  return whole(font);
}

}  // namespace orvandel::ui
