// SPDX-License-Identifier: GPL-3.0-or-later
// A new game from its archive: the archive and the folder chosen, the unpack on a thread of its
// own with its progress, and the folder opened with what its files propose.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "card/CardPlan.h"
#include "ui/ErrorBox.h"
#include "ui/LocalText.h"
#include "ui/OffThread.h"
#include "ui/Remembered.h"
#include "ui/TopLevelHandler.h"
#include "ui/WindowHeld.h"
#include "ui/main_window/MainWindow.h"
#include "unpack/Unpack.h"
#include "unpack/UnpackCommand.h"

namespace orvandel::ui {

namespace {

using unpack::kArchiveSuffixes;

// Qt reads the patterns inside the parentheses as separated by spaces and the filters as separated
// by ";;", hence the two separators. The patterns come from the same suffix table as IsArchive, so
// the dialog and that check agree on what an archive is.
QString ArchiveFilter() {
  QStringList patterns;
  for (const char* suffix : kArchiveSuffixes) patterns << QLatin1Char('*') + QLatin1String(suffix);
  return QStringLiteral("Game archives (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
}

// The archive's name without its suffixes: "keen4" of "keen4.tar.gz".
QString ArchiveStem(const QString& archive) {
  return QFile::decodeName(unpack::ArchiveStem(QFile::encodeName(archive).toStdString()).c_str());
}

// The unpack on a thread of its own: the window keeps drawing, and Cancel is heard between
// blocks of the data.
class UnpackRun {
 public:
  UnpackRun() {
    // Called from the unpack's thread. Both numbers change under one lock, so Show cannot pair the
    // done of one report with the total of another. The callbacks hold this, so the object has to
    // stay in place and outlive the unpack.
    options_.progress = [this](std::uint64_t done, std::uint64_t total) {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = done;
      total_ = total;
    };
    // Polled by the unpack while the window's thread may set the flag, hence the atomic.
    options_.cancelled = [this] { return cancel_.load(); };
  }

  // Gives what came out, or raises what the unpack raised.
  unpack::Unpacked Run(QWidget* parent, const std::string& archive, const std::string& folder) {
    QProgressDialog dialog(parent);
    SetUpProgressDialog(dialog, QStringLiteral("UnpackProgress"), QStringLiteral("Unpacking"));
    // Cancel only raises the flag. Run still waits for the unpack to notice it and return, and the
    // caller learns of it from the result's cancelled.
    QObject::connect(&dialog, &QProgressDialog::canceled, [this] { cancel_ = true; });
    std::optional<unpack::Unpacked> result;
    // The work fills a local by reference, and it is read right after: this relies on RunOffThread
    // returning only once the work is done, or raising.
    RunOffThread([&] { result = unpack::Unpack(archive, folder, options_); },
                 [&] { Show(dialog); });
    return *result;
  }

 private:
  void Show(QProgressDialog& dialog) {
    std::uint64_t done, total;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done = done_;
      total = total_;
    }
    if (cancel_) {
      dialog.setLabelText(QStringLiteral("Stopping\u2026"));
      return;
    }
    dialog.setLabelText(QStringLiteral("%1 of %2")
                            .arg(QString::fromStdString(card::ByteText(done)),
                                 QString::fromStdString(card::ByteText(total))));
    // The total is 0 until the first report, which would divide by zero. The product is taken
    // before the division, in 64 bits: 50 of 200 gives 49950 / 200 = 249, where dividing first
    // would give 0. A done beyond the total is held at 999.
    if (total > 0) {
      dialog.setValue(static_cast<int>(std::min<std::uint64_t>(done, total) * 999 / total));
    }
  }

  unpack::UnpackOptions options_;
  std::mutex mutex_;
  std::uint64_t done_ = 0;
  std::uint64_t total_ = 0;
  std::atomic<bool> cancel_{false};
};

}  // namespace

// Goes by the end of the name alone, ignoring case; the file is not opened.
bool MainWindow::IsArchive(const QString& file) {
  for (const char* suffix : kArchiveSuffixes) {
    if (file.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) return true;
  }
  return false;
}

void MainWindow::NewGameFromArchive() {
  QString start = Remembered(Kept::ArchiveFolder);
  if (start.isEmpty() || !QFileInfo(start).isDir()) start = QDir::homePath();
  const QString archive = QFileDialog::getOpenFileName(
      this, QStringLiteral("New Game from Archive"), start, ArchiveFilter());
  if (archive.isEmpty()) return;
  // Kept before the unpack, so a cancelled or failed one still starts the next choice here. The
  // unpack folder is kept only after success.
  Remember(Kept::ArchiveFolder, QFileInfo(archive).absolutePath());
  UnpackArchive(archive);
}

void MainWindow::UnpackArchive(const QString& archive) {
  // Where games were last unpacked, else ~/gp2x, beside the handheld's own folders.
  QString parent = Remembered(Kept::UnpackFolder);
  if (parent.isEmpty() || !QFileInfo(parent).isDir()) {
    parent = QDir::home().filePath(QStringLiteral("gp2x"));
  }
  unpack::RemoveCutUnpacks(Local8Bit(parent));
  const QString proposed = QDir(parent).filePath(ArchiveStem(archive));
  // A save dialog, since the folder need not exist yet: "keen4.tar.gz" is proposed as "keen4"
  // under the parent.
  const QString folder = QFileDialog::getSaveFileName(
      this, QStringLiteral("Unpack %1 Into").arg(QFileInfo(archive).fileName()), proposed, {},
      nullptr, QFileDialog::DontConfirmOverwrite);
  if (folder.isEmpty()) return;
  // Asked once both choices are made and before anything is unpacked, so that a refusal here
  // leaves no new folder.
  if (!ChangesSettled(QStringLiteral("unpacking %1").arg(QFileInfo(archive).fileName()))) return;
  unpack::Unpacked unpacked;
  try {
    // Held only within the try block: the window is released before the error box below or the
    // done box opens.
    const WindowHeld held(*this);
    UnpackRun run;
    unpacked = run.Run(this, QFile::encodeName(archive).toStdString(),
                       QFile::encodeName(folder).toStdString());
  } catch (const unpack::UnpackFailed& failed) {
    ShowErrorBox(QStringLiteral("Cannot unpack %1.").arg(QFileInfo(archive).fileName()),
                 QString::fromLocal8Bit(failed.what()) + QLatin1Char('.'));
    return;
  }
  if (unpacked.cancelled) return;  // nothing was left behind
  Remember(Kept::UnpackFolder, QFileInfo(folder).absolutePath());
  const std::string path = QFile::encodeName(folder).toStdString();
  const QString text = QString::fromLocal8Bit(
      unpack::EndMessage(unpacked, Local8Bit(HomeAsTilde(QFileInfo(folder).absoluteFilePath())),
                         unpack::ProposalOf(path, QFile::encodeName(archive).toStdString())));
  ShowDoneBox(QStringLiteral("Unpacked"), text, {});
  // The folder's name may have been changed in the dialog, so the archive's own stem goes along.
  OpenFolder(folder, {}, ArchiveStem(archive));
}

}  // namespace orvandel::ui
