// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/card/CardVolumes.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QVariantMap>

#include <utility>

#include "card/CardPlan.h"
#include "platform/LinkTrust.h"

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

// A call to udisks2, made without asking for the object's description first (QDBusInterface
// would, and keeps what it learns until the end).
QDBusMessage Call(const QString& object, const char* interface, const char* method,
                  const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QLatin1String(kService), object, QLatin1String(interface), QLatin1String(method));
  call.setArguments(arguments);
  return QDBusConnection::systemBus().call(call);
}

// Why a call failed, empty when it worked.
QString Failure(const QDBusMessage& reply) {
  return reply.type() == QDBusMessage::ErrorMessage ? reply.errorMessage() : QString();
}

QVariant Property(const QString& object, const char* interface, const char* name) {
  const QDBusReply<QDBusVariant> reply = Call(object, "org.freedesktop.DBus.Properties", "Get",
                                              {QLatin1String(interface), QLatin1String(name)});
  return reply.isValid() ? reply.value().variant() : QVariant();
}

// udisks2's object for the file system mounted where root lies, empty where there is none.
// udisks2 lists its block devices and where each is mounted; the object's name is its own
// (it escapes the device's name: "dm-0" is "dm_2d0"), so it is found, not guessed.
QString BlockObject(const QString& root) {
  const QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected() || !bus.interface() ||
      !bus.interface()->isServiceRegistered(QLatin1String(kService))) {
    return {};
  }
  const QByteArray mount = QFile::encodeName(QStorageInfo(root).rootPath());
  if (mount.isEmpty()) return {};
  const QDBusReply<QList<QDBusObjectPath>> blocks =
      Call(QStringLiteral("/org/freedesktop/UDisks2/Manager"), "org.freedesktop.UDisks2.Manager",
           "GetBlockDevices", {QVariantMap()});
  if (!blocks.isValid()) return {};
  for (const QDBusObjectPath& block : blocks.value()) {
    const QVariant points =
        Property(block.path(), "org.freedesktop.UDisks2.Filesystem", "MountPoints");
    if (!points.canConvert<QDBusArgument>()) continue;
    // Each mount point ends in a NUL, as udisks2 sends it.
    for (const QByteArray& point : qdbus_cast<QByteArrayList>(points.value<QDBusArgument>())) {
      if (QByteArray(point.constData()) == mount) return block.path();
    }
  }
  return {};
}

// The drive udisks2 holds the block device on, empty where it holds none.
QString DriveOf(const QString& block) {
  const QString path =
      qvariant_cast<QDBusObjectPath>(Property(block, "org.freedesktop.UDisks2.Block", "Drive"))
          .path();
  return path == QLatin1String("/") ? QString() : path;
}

bool DriveSays(const QString& drive, const char* flag) {
  return Property(drive, "org.freedesktop.UDisks2.Drive", flag).toBool();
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

CardVolume VolumeAt(const QString& root) {
  const QStorageInfo storage(root);
  CardVolume volume;
  volume.root = root;
  volume.name = QDir(root).dirName();
  if (!storage.isValid() || !storage.isReady()) return volume;
  volume.device = QString::fromLocal8Bit(storage.device());
  volume.fileSystem = QString::fromLatin1(storage.fileSystemType());
  volume.size = storage.bytesTotal();
  volume.free = storage.bytesAvailable();
  return volume;
}

QStringList MediaFolders() {
  const QString user = QString::fromStdString(platform::UserName(::getuid()));
  return {QStringLiteral("/media/") + user, QStringLiteral("/run/media/") + user};
}

QString VolumeText(const CardVolume& volume) {
  const auto bytes = [](qint64 n) {
    return QString::fromStdString(card::ByteText(static_cast<std::uint64_t>(n)));
  };
  return QStringLiteral("%1 (%2): %3, %4 free, %5")
      .arg(volume.name, volume.root, bytes(volume.size), bytes(volume.free), volume.fileSystem);
}

namespace {

// The card's file system and its drive where udisks2 holds them and calls the drive
// removable (the system's own disk is not a card to eject); else empty.
std::pair<QString, QString> CardObjects(const QString& root) {
  const QString block = BlockObject(root);
  const QString drive = block.isEmpty() ? QString() : DriveOf(block);
  if (drive.isEmpty() || !DriveSays(drive, "Removable")) return {};
  return {block, drive};
}

}  // namespace

bool CanEject(const QString& root) { return !CardObjects(root).second.isEmpty(); }

QString EjectCard(const QString& root) {
  const auto [block, drive] = CardObjects(root);
  if (drive.isEmpty()) return QStringLiteral("udisks2 does not manage this card.");
  const QVariantList noOptions{QVariantMap()};
  if (QString why =
          Failure(Call(block, "org.freedesktop.UDisks2.Filesystem", "Unmount", noOptions));
      !why.isEmpty()) {
    return why;
  }
  // A reader built into the computer cannot be powered off; unmounted, the card may go.
  if (!DriveSays(drive, "CanPowerOff")) return {};
  return Failure(Call(drive, "org.freedesktop.UDisks2.Drive", "PowerOff", noOptions));
}

}  // namespace orvandel::ui
