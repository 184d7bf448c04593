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
