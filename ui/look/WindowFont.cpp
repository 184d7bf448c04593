// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/look/WindowFont.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>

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
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(11);
  return whole(font);
}

}  // namespace orvandel::ui
