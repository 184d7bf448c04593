// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/card/CardCopyAction.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

#include <fcntl.h>

#include "card/CardCopy.h"
#include "card/CardPlan.h"
#include "ui/ErrorBox.h"
#include "ui/OffThread.h"
#include "ui/Remembered.h"
#include "ui/TopLevelHandler.h"
#include "ui/WindowHeld.h"
#include "ui/card/CardChooser.h"
#include "ui/card/CardReplaceDialog.h"
#include "ui/card/CardVolumes.h"
#include "ui/main_window/MainWindow.h"

namespace orvandel::ui {

namespace {

// Saves the game, plans its copy onto a chosen card, settles the plan's questions and then copies.
// CopyToCard runs these steps in order, and a failure or a refusal at one step returns before the
// next, so nothing is copied until the questions are answered. RunCardCopy wraps the plan in a
// CopyRun, which copies on a second thread while the calling thread shows the progress. The two
// threads share the latest progress under a mutex and the cancel wish as an atomic flag.
QString Text(const std::string& text) { return QString::fromStdString(text); }

// The copy on a thread of its own: the window keeps drawing and Cancel is heard between
// files. A thread, not a process: the plan and the progress are shared without a protocol,
// and a kill mid-copy is the file layer's to survive either way.
class CopyRun {
 public:
  // replace: every Changed file, whatever each file's own choice.
  CopyRun(const card::CardPlan& plan, bool replace) : plan_(plan) {
    options_.replaceChanged = replace;
    // Called by the copy on its own thread, so it just stores the newest figures; widgets are
    // touched in Show alone.
    options_.progress = [this](const card::CardProgress& p) {
      const std::lock_guard<std::mutex> lock(mutex_);
      progress_ = p;
    };
    options_.cancelled = [this] { return cancel_.load(); };
  }

  // Runs the copy while a progress dialog shows after a moment; gives the result or raises
  // what the copy raised.
  card::CopyResult Run(QWidget* parent) {
    QProgressDialog dialog(parent);
    SetUpCardProgress(dialog);
    // The dialog is local to Run and takes this connection with it, so the captured this outlives
    // it.
    QObject::connect(&dialog, &QProgressDialog::canceled, [this] { cancel_ = true; });

    std::optional<card::CopyResult> result;
    // A copy that raised leaves through RunOffThread as an exception, so the optional holds a
    // value when it is dereferenced below.
    RunOffThread([&] { result = card::CopyToCard(plan_, options_); }, [&] { Show(dialog); });
    return *result;
  }

 private:
  void Show(QProgressDialog& dialog) {
    card::CardProgress p;
    {
      // Held just for the struct copy, so that the copying thread does not wait while the dialog
      // is redrawn.
      const std::lock_guard<std::mutex> lock(mutex_);
      p = progress_;
    }
    // The copy hears a cancel between files, so the file in hand is still being finished; the
    // label says so and the figures stop moving.
    if (cancel_) {
      dialog.setLabelText(QStringLiteral("Stopping after %1\u2026").arg(Text(p.current)));
      return;
    }
    ShowCardProgress(dialog, p);
  }

  // A reference, not a copy: the caller's plan must outlive the run and stay unchanged while it
  // lasts.
  const card::CardPlan& plan_;
  card::CopyOptions options_;
  std::mutex mutex_;
  card::CardProgress progress_;
  std::atomic<bool> cancel_{false};
};

}  // namespace

card::CopyResult RunCardCopy(const card::CardPlan& plan, bool replace, QWidget* parent) {
  CopyRun run(plan, replace);
  return run.Run(parent);
}

void SetUpCardProgress(QProgressDialog& dialog) {
  SetUpProgressDialog(dialog, QStringLiteral("CardProgress"),
                      QStringLiteral("Copying to the Card"));
}

// The file number counts the one in hand: with 3 of 10 done it shows 4, and the cap keeps it at 10
// once all 10 are done. The bar goes by bytes rather than files, so one large file does not hold
// it still.
void ShowCardProgress(QProgressDialog& dialog, const card::CardProgress& p) {
  dialog.setLabelText(
      QStringLiteral("%1\n%2 of %3 files, %4 of %5")
          .arg(Text(p.current))
          .arg(std::min(p.filesDone + 1, p.filesTotal))
          .arg(p.filesTotal)
          .arg(Text(card::ByteText(p.bytesDone)), Text(card::ByteText(p.bytesTotal))));
  // A plan with no bytes to copy would divide by zero, so it counts as 0. With 50 of 200 bytes
  // done the part is 0.25 and the bar is set to 249.
  const double part =
      p.bytesTotal ? static_cast<double>(p.bytesDone) / static_cast<double>(p.bytesTotal) : 0;
  dialog.setValue(static_cast<int>(part * 999));
}

namespace {

bool CopyAnyway(const card::CardQuestion& question) {
  // Any answer other than Yes, such as closing the box, counts as no.
  return AskBox(Text(question.text) + QStringLiteral(" Copy anyway?"), {},
                {{QMessageBox::Yes, QStringLiteral("Copy Anyway")}, {QMessageBox::Cancel, {}}}) ==
         QMessageBox::Yes;
}

void ShowEnd(const QString& root, const card::CardPlan& plan, const card::CopyResult& result) {
  const QString text = Text(card::EndMessage(plan, result));
  const QString name = QStringLiteral("CardCopied");
  if (!CanEject(root)) {
    ShowDoneBox(name, text,
                QStringLiteral("The card may be removed once the system shows it unmounted."));
    return;
  }
  if (ShowDoneBox(name, text, {}, QStringLiteral("&Eject"), QStringLiteral("EjectCard"))) {
    // EjectCard gives the reason it failed, or an empty string on success. A failed eject is told
    // apart from the copy, which has already ended.
    if (const QString why = EjectCard(root); !why.isEmpty()) {
      ShowErrorBox(QStringLiteral("The card could not be ejected."), why);
    }
  }
}

}  // namespace

// The window is the QObject parent of the action and of this object, so both are deleted with it
// and window_ needs no check.
CardCopyAction::CardCopyAction(MainWindow& window) : QObject(&window), window_(window) {
  auto* action = new QAction(QStringLiteral("Copy to &Card\u2026"), &window);
  action->setObjectName(QStringLiteral("CopyToCardAction"));
  action->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
  connect(action, &QAction::triggered, this, [this] { RunHandler([this] { CopyToCard(); }); });
  window.AddGameAction(action);
}

void CardCopyAction::CopyToCard() {
  // Lives until the method returns, so it spans the dialogs and the copy as well as the save.
  const WindowHeld held(window_);
  if (!window_.SaveBeforeCopy()) return;  // a failed save copies nothing
  const GameSettings settings = window_.GatherSettings();
  // The save just made, by descriptor: what the copy reads can no longer move.
  auto saveFolder =
      std::make_shared<const platform::Descriptor>(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!*saveFolder) {
    ShowErrorBox(QStringLiteral("The save folder cannot be opened."),
                 QString::fromLocal8Bit(std::strerror(errno)));
    return;
  }
  CardChooser chooser(Remembered(Kept::LastCard), &window_);
  if (chooser.exec() != QDialog::Accepted || chooser.Root().isEmpty()) return;
  const QString root = chooser.Root();
  card::CardPlan plan;
  try {
    plan = card::PlanCardCopy(saveFolder, ".", settings, QFile::encodeName(root).toStdString());
  } catch (const card::CardRefused& refused) {
    const QString text = Text(refused.what());
    // The first line of the refusal becomes the headline and the rest the detail: "A\nB\nC" gives
    // "A" and "B\nC", and a single line leaves the detail empty.
    ShowErrorBox(text.section(QLatin1Char('\n'), 0, 0), text.section(QLatin1Char('\n'), 1));
    return;
  }
  // Stored after the plan succeeded, so a card that was refused does not become the one offered
  // first.
  Remember(Kept::LastCard, root);
  for (const card::CardQuestion& question : plan.questions) {
    if (!CopyAnyway(question)) return;
  }
  if (!plan.ChangedNames().empty()) {
    CardReplaceDialog choice(plan.files, &window_);
    if (choice.exec() != QDialog::Accepted) return;
    // Writes the ticks into the plan itself, which is what the copy below reads.
    choice.Apply(plan.files);
  }
  try {
    // Passing false keeps the choice made for each file; true would replace every changed file and
    // override the dialog.
    const card::CopyResult result = RunCardCopy(plan, false, &window_);
    ShowEnd(root, plan, result);
  } catch (const card::CardRefused& refused) {
    ShowErrorBox(Text(refused.what()));
  } catch (const card::CardCopyFailed& failed) {
    ShowErrorBox(Text(failed.what()), Text(failed.WhatIsLeft()));
  }
}

}  // namespace orvandel::ui
