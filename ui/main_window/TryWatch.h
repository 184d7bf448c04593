// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <string>

#include "model/GameSettings.h"
#include "trial/GameTry.h"
#include "ui/legend_window/LegendWindow.h"

class QSocketNotifier;

namespace orvandel::ui {

// A try of the game on this computer as the main window runs it: DOSBox runs on while the
// window stays usable; the legend is shown beside the window until DOSBox ends, and a failed
// end is one error box.
class TryWatch : public QObject {
  Q_OBJECT

 public:
  explicit TryWatch(QWidget& mainWindow);
  // DOSBox keeps running, and its folder still goes when it ends.
  ~TryWatch() override;
  TryWatch(const TryWatch&) = delete;
  TryWatch& operator=(const TryWatch&) = delete;

  // Starts DOSBox on the settings with the save folder as C:, without waiting for it. Raises
  // as GameTry::Start does; a try already running is refused, and its legend comes to the front.
  void Start(const GameSettings& settings, const std::string& saveFolder);
  bool Running() const { return game_.Running(); }

 private:
  void ReportArrived();

  QWidget& mainWindow_;
  GameTry game_;
  QSocketNotifier* notifier_ = nullptr;
  QPointer<LegendWindow> legend_;
};

}  // namespace orvandel::ui
