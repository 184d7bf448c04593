// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Application.h"

#include <QAccessible>
#include <QSettings>
#include <QStandardPaths>
#include <QStyleFactory>

#include "ui/accessibility/AccessibleFactories.h"
#include "ui/look/CompactStyle.h"
#include "ui/look/WindowFont.h"
#include "ui/look/WindowIcon.h"

using namespace Qt::StringLiterals;

namespace orvandel::ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // Only the name: a display name would be appended to every window title.
  setApplicationName(QStringLiteral("Orvandel"));
  setApplicationVersion(QStringLiteral(ORVANDEL_VERSION));
  setDesktopFileName(QStringLiteral(ORVANDEL_APP_ID));
  // Qt's folder chooser keeps its history in "QtProject.conf" of the configuration folder:
  // in the program's own folder there, where a user looks for what it keeps.
  const QString own =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/orvandel"_s;
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, own);
  }
  // What screen readers are told where Qt's own account of our windows misleads them.
  for (const auto factory : {WindowAccessible, ReadOnlyFieldAccessible, PageControlAccessible}) {
    QAccessible::installFactory(factory);
  }
  // Every window and every error box takes the application's icon.
  setWindowIcon(WindowIcon());
  // The style's sizes (check boxes, frames) at 96 DPI whatever the desktop's logical DPI: the
  // layout is in device-independent pixels, as the windows' font is.
  setAttribute(Qt::AA_Use96Dpi);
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

}  // namespace orvandel::ui
