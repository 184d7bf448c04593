// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace orvandel::ui {

// A mounted volume that may be a card.
struct CardVolume {
  QString root;    // where it is mounted
  QString name;    // its label, else the last part of its root
  QString device;  // "/dev/sdb1"
  QString fileSystem;
  qint64 size = 0;
  qint64 free = 0;
};

// The mounted volumes whose block device says it is removable (or its parent does, for a
// partition), as the card chooser lists them.
QVector<CardVolume> RemovableVolumes();

// A folder chosen by hand as a card root, with the file system it lies on: its name the
// folder's, its sizes the file system's.
CardVolume VolumeAt(const QString& root);

// Where this system mounts removable media for this user, in the order looked in:
// /media/USER, /run/media/USER.
QStringList MediaFolders();

// The chooser's line for a volume: "GP2X (/media/user/GP2X): 1.9 GB, 1.2 GB free, vfat".
QString VolumeText(const CardVolume& volume);

// Unmounts the card's file system and powers its drive off through udisks2 on the system bus;
// empty when that worked, else why not. Without udisks2 the card is left as it is.
QString EjectCard(const QString& root);
// Whether udisks2 manages the drive of the card mounted at root.
bool CanEject(const QString& root);

}  // namespace orvandel::ui
