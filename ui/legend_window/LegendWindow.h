// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <vector>

#include "trial/PadLegend.h"

namespace orvandel::ui {

// Which key of this computer's keyboard stands for each pad button while a game is tried
// here, and the key the game then sees. It stays beside the main window without taking the
// focus from it, for as long as the try runs.
class LegendWindow : public QWidget {
  Q_OBJECT

 public:
  LegendWindow(const std::vector<PadLegendRow>& rows, QWidget& mainWindow);

 private:
  // Beside the main window on its screen: right of it where there is room, else left of it.
  void PlaceBeside(const QWidget& mainWindow);
};

}  // namespace orvandel::ui
