// SPDX-License-Identifier: GPL-3.0-or-later
// A system bus of the test's own, in a scratch folder, with udisks2's stand-in
// (udisks2_standin.py) on it when asked: what the program finds on the system bus is only ever
// this one, never the machine's.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include "support/ScratchDir.h"

namespace orvandel::test {

class StandInDisks {
 public:
  // Starts the bus and points this process's DBUS_SYSTEM_BUS_ADDRESS at it (or, where it
  // cannot start, at a socket that is not there). Call before anything connects to the bus.
  StandInDisks();
  ~StandInDisks();
  StandInDisks(const StandInDisks&) = delete;
  StandInDisks& operator=(const StandInDisks&) = delete;

  // What is missing for the stand-in, naming its package; empty where it can run.
  const QString& Missing() const { return missing_; }

  // Starts udisks2's stand-in with its card mounted at mount and the options of the script;
  // returns once it owns its name. Its earlier calls are forgotten.
  void Serve(const QString& mount, const QStringList& options = {});
  // Stops it: no udisks2 on the bus.
  void Stop();
  // The calls made to the card's file system and drive so far, in order, one a line:
  // "Filesystem.Unmount /org/freedesktop/UDisks2/block_devices/card_2d0 ({},)".
  QStringList Calls() const;

 private:
  ScratchDir scratch_;
  QString missing_;
  QProcess bus_;
  QProcess service_;
};

// Where the file system holding path is mounted, as df reads it.
QString MountPointOf(const QString& path);

}  // namespace orvandel::test
