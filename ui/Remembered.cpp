// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Remembered.h"

#include <QSettings>
#include <QStandardPaths>

namespace orvandel::ui {
namespace {

// These texts are the keys in the settings file, so changing one loses what users have kept under
// it. The part before a slash is the file's section: "Folders/Open" is stored as Open under
// [Folders].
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
    case Kept::CardRootFolder:
      return QStringLiteral("Folders/CardRoot");
  }
  return {};
}

// By its path: QSettings' own name for the user scope would be orvandel.ini.
QSettings Store() {
  // QSettings cannot be copied; the object is built directly in the caller's variable. Its
  // destructor writes pending changes out, so callers need no sync().
  return QSettings(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                       QStringLiteral("/orvandel/orvandel.conf"),
                   QSettings::IniFormat);
}

}  // namespace

// A missing key gives an invalid QVariant, whose toString() is the empty text.
QString Remembered(Kept key) { return Store().value(KeyName(key)).toString(); }

void Remember(Kept key, const QString& value) {
  QSettings store = Store();
  // Removing the key makes a forgotten value read the same as one never kept.
  if (value.isEmpty()) {
    store.remove(KeyName(key));
  } else {
    store.setValue(KeyName(key), value);
  }
}

}  // namespace orvandel::ui
