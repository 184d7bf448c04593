// SPDX-License-Identifier: GPL-3.0-or-later
#include "StandInDisks.h"

#include <QFile>
#include <QStandardPaths>

namespace orvandel::test {

namespace {

// A bus of the system's kind (its name rules, no session services) that anyone here may use.
constexpr const char* kBusConfig = R"(<busconfig>
  <type>system</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";

QString Record(const ScratchDir& scratch) {
  return QString::fromStdString((scratch.path() / "calls").string());
}

// Checks the daemon first, then the Python bindings, and reports only the first one absent; an
// empty result lets the constructor start the bus.
QString StandInMissing() {
  if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
    return QStringLiteral("dbus-daemon is not installed: apt-get install dbus-daemon");
  }
  QProcess probe;
  probe.start(QStringLiteral(ORVANDEL_SYSTEM_PYTHON),
              {QStringLiteral("-c"), QStringLiteral("import gi; gi.require_version('Gio', '2.0'); "
                                                    "from gi.repository import Gio")});
  // An interpreter that cannot be started also makes waitForFinished return false, so it gets the
  // same answer as a failed import.
  if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit ||
      probe.exitCode() != 0) {
    return QStringLiteral("python3-gi is not installed: apt-get install python3-gi");
  }
  return {};
}

// Asks the process to quit, then kills it if it is still running after 10 seconds. One that never
// started or has already ended is left alone, so Serve can call Stop first every time.
void End(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(10000)) {
    process.kill();
    process.waitForFinished();
  }
}

}  // namespace

StandInDisks::StandInDisks() : missing_(StandInMissing()) {
  const QString socket = QString::fromStdString((scratch_.path() / "system_bus").string());
  // Set before the early return below, so that a process without the daemon still does not reach
  // the machine's bus.
  qputenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + socket).toLocal8Bit());
  if (!missing_.isEmpty()) return;
  const QString config = QString::fromStdString((scratch_.path() / "bus.conf").string());
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(QString::fromLatin1(kBusConfig).arg(socket).toUtf8()) < 0) {
    qFatal("cannot write %s", qPrintable(config));
  }
  // Flushes the buffered text to disk before the daemon reads it.
  file.close();
  bus_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // With --nofork the daemon stays our direct child, so End can stop it; the address it prints on
  // stdout is the ready signal awaited below.
  bus_.start(QStringLiteral("dbus-daemon"),
             {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
              QStringLiteral("--nosyslog"), QStringLiteral("--print-address")});
  // A read may bring only part of a line, hence the loop; the 30 seconds apply to each wait, not
  // to the whole start.
  while (!bus_.canReadLine()) {
    if (!bus_.waitForReadyRead(30000)) qFatal("the test's system bus did not start");
  }
}

StandInDisks::~StandInDisks() {
  // The service goes first, as it is a client of the bus.
  End(service_);
  End(bus_);
}

void StandInDisks::Serve(const QString& mount, const QStringList& options) {
  Stop();
  // Removed only after Stop, when the old process can no longer write to it.
  QFile::remove(Record(scratch_));
  service_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  service_.start(
      QStringLiteral(ORVANDEL_SYSTEM_PYTHON),
      QStringList{QStringLiteral(ORVANDEL_UDISKS2_STANDIN),
                  qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("--mount"), mount,
                  QStringLiteral("--record"), Record(scratch_)} +
          options);
  while (!service_.canReadLine()) {
    if (!service_.waitForReadyRead(30000)) qFatal("udisks2's stand-in did not start");
  }
}

void StandInDisks::Stop() { End(service_); }

QStringList StandInDisks::Calls() const {
  QFile file(Record(scratch_));
  QStringList calls;
  if (!file.open(QIODevice::ReadOnly)) return calls;
  // The text "a\nb\n" splits into "a", "b" and an empty piece, which is dropped.
  for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
    // Finding the card asks the manager; only what is done to it counts here.
    if (!line.isEmpty() && !line.startsWith(QLatin1String("Manager."))) calls << line;
  }
  return calls;
}

QString MountPointOf(const QString& path) {
  QProcess df;
  df.start(QStringLiteral("df"), {QStringLiteral("--output=target"), path});
  if (!df.waitForFinished(30000) || df.exitCode() != 0) qFatal("df %s failed", qPrintable(path));
  // df prints a heading and then the target: "Mounted on\n/media/x\n" gives "/media/x". Without
  // trimming, the last section would be empty.
  return QString::fromLocal8Bit(df.readAllStandardOutput())
      .trimmed()
      .section(QLatin1Char('\n'), -1);
}

}  // namespace orvandel::test
