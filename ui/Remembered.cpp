// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Remembered.h"

#include <QSettings>

namespace orvandel::ui {
namespace {

QString KeyName(Kept key) {
  switch (key) {
    case Kept::LastCard:
      return QStringLiteral("LastCard");
    case Kept::LastDosBoxDir:
      return QStringLiteral("LastDosBoxDir");
    case Kept::OpenFolder:
      return QStringLiteral("Folders/Open");
    case Kept::SaveInFolder:
      return QStringLiteral("Folders/SaveIn");
    case Kept::ArchiveFolder:
      return QStringLiteral("Folders/Archive");
    case Kept::UnpackFolder:
      return QStringLiteral("Folders/Unpack");
    case Kept::CopyFromCardFolder:
      return QStringLiteral("Folders/CopyFromCard");
  }
  return {};
}

// The Application points QSettings' user scope at ~/.config/orvandel, so this is
// ~/.config/orvandel/orvandel.conf.
QSettings Store() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("orvandel"));
}

}  // namespace

QString Remembered(Kept key) { return Store().value(KeyName(key)).toString(); }

void Remember(Kept key, const QString& value) {
  QSettings store = Store();
  if (value.isEmpty()) {
    store.remove(KeyName(key));
  } else {
    store.setValue(KeyName(key), value);
  }
}

}  // namespace orvandel::ui
