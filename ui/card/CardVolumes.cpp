// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/card/CardVolumes.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QVariantMap>

#include "card/CardPlan.h"

namespace orvandel::ui {

namespace {

constexpr const char* kService = "org.freedesktop.UDisks2";

bool SaysRemovable(const QString& file) {
  QFile flag(file);
  return flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1";
}

bool IsRemovable(const QByteArray& device) {
  struct stat st;
  if (::stat(device.constData(), &st) != 0 || !S_ISBLK(st.st_mode)) return false;
  const QString block =
      QStringLiteral("/sys/dev/block/%1:%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev));
  // A partition has no flag of its own: the disk it lies on has.
  return SaysRemovable(block + QStringLiteral("/removable")) ||
         SaysRemovable(QFileInfo(block).canonicalFilePath() + QStringLiteral("/../removable"));
}

// udisks2's object for the block device mounted at root, empty where there is none.
QString BlockObject(const QString& root) {
  const QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected() || !bus.interface() ||
      !bus.interface()->isServiceRegistered(QLatin1String(kService))) {
    return {};
  }
  const QString device = QFileInfo(QString::fromLocal8Bit(QStorageInfo(root).device()))
                             .canonicalFilePath()
                             .section(QLatin1Char('/'), -1);
  if (device.isEmpty()) return {};
  return QStringLiteral("/org/freedesktop/UDisks2/block_devices/") + device;
}

QString DriveOf(const QString& block) {
  QDBusInterface properties(QLatin1String(kService), block,
                            QStringLiteral("org.freedesktop.DBus.Properties"),
                            QDBusConnection::systemBus());
  const QDBusReply<QDBusVariant> drive =
      properties.call(QStringLiteral("Get"), QStringLiteral("org.freedesktop.UDisks2.Block"),
                      QStringLiteral("Drive"));
  if (!drive.isValid()) return {};
  const QString path = qvariant_cast<QDBusObjectPath>(drive.value().variant()).path();
  return path == QLatin1String("/") ? QString() : path;
}

}  // namespace

QVector<CardVolume> RemovableVolumes() {
  QVector<CardVolume> volumes;
  for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
    if (!storage.isValid() || !storage.isReady() || !IsRemovable(storage.device())) continue;
    CardVolume volume;
    volume.root = storage.rootPath();
    volume.name = storage.name().isEmpty() ? QDir(volume.root).dirName() : storage.name();
    volume.device = QString::fromLocal8Bit(storage.device());
    volume.fileSystem = QString::fromLatin1(storage.fileSystemType());
    volume.size = storage.bytesTotal();
    volume.free = storage.bytesAvailable();
    volumes.append(volume);
  }
  return volumes;
}

QString VolumeText(const CardVolume& volume) {
  const auto bytes = [](qint64 n) {
    return QString::fromStdString(card::ByteText(static_cast<std::uint64_t>(n)));
  };
  return QStringLiteral("%1 (%2): %3, %4 free, %5")
      .arg(volume.name, volume.root, bytes(volume.size), bytes(volume.free), volume.fileSystem);
}

bool CanEject(const QString& root) {
  const QString block = BlockObject(root);
  return !block.isEmpty() && !DriveOf(block).isEmpty();
}

QString EjectCard(const QString& root) {
  const QString block = BlockObject(root);
  const QString drive = block.isEmpty() ? QString() : DriveOf(block);
  if (drive.isEmpty()) return QStringLiteral("udisks2 does not manage this card.");
  QDBusInterface filesystem(QLatin1String(kService), block,
                            QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
                            QDBusConnection::systemBus());
  const QDBusMessage unmounted = filesystem.call(QStringLiteral("Unmount"), QVariantMap());
  if (unmounted.type() == QDBusMessage::ErrorMessage) return unmounted.errorMessage();
  QDBusInterface driveInterface(QLatin1String(kService), drive,
                                QStringLiteral("org.freedesktop.UDisks2.Drive"),
                                QDBusConnection::systemBus());
  const QDBusMessage off = driveInterface.call(QStringLiteral("PowerOff"), QVariantMap());
  if (off.type() == QDBusMessage::ErrorMessage) return off.errorMessage();
  return {};
}

}  // namespace orvandel::ui
