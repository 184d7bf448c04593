// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window/TryWatch.h"

#include <QSocketNotifier>
#include <QWidget>

#include "output/OutputError.h"
#include "trial/PadLegend.h"
#include "ui/ErrorBox.h"
#include "ui/TopLevelHandler.h"
#include "ui/legend_window/LegendWindow.h"

namespace orvandel::ui {

TryWatch::TryWatch(QWidget& mainWindow) : mainWindow_(mainWindow) {}

TryWatch::~TryWatch() {
  // Before the try closes its descriptor.
  delete notifier_;
  delete legend_;
}

void TryWatch::Start(const GameSettings& settings, const std::string& saveFolder) {
  if (Running() && legend_) legend_->raise();
  const int report = game_.Start(settings, saveFolder);
  notifier_ = new QSocketNotifier(report, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this,
          [this] { RunHandler([this] { ReportArrived(); }); });
  legend_ = new LegendWindow(PadLegend(settings), mainWindow_);
  legend_->show();
}

void TryWatch::ReportArrived() {
  const std::optional<TryOutcome> outcome = game_.Collect();
  if (!outcome) return;
  // Collect closed the descriptor: nothing may watch it any more.
  notifier_->setEnabled(false);
  notifier_->deleteLater();
  notifier_ = nullptr;
  if (legend_) legend_->close();
  if (outcome->ok) return;
  // The message's first line says what happened; DOSBox's own lines follow it.
  const std::string& message = outcome->message;
  const auto lineEnd = message.find('\n');
  if (lineEnd == std::string::npos) {
    ShowErrorBox(QString::fromLocal8Bit(ErrorBoxText(message)));
  } else {
    ShowErrorBox(QString::fromLocal8Bit(message.substr(0, lineEnd)),
                 QString::fromLocal8Bit(message.substr(lineEnd + 1)));
  }
}

}  // namespace orvandel::ui
