// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QProgressDialog;
class QString;

namespace orvandel::ui {

// A piece of work's progress dialog: modal over its window, shown only once the work has run
// for a moment, open until the work has ended, whatever its count says.
void SetUpProgressDialog(QProgressDialog& dialog, const QString& objectName, const QString& title);

// Runs work on a thread of its own while the window's events go on, calling tick every 50 ms
// on the window's thread (a progress dialog's update), and returns once work has ended. What
// work raised is raised here, on the caller's thread, where the event loop cannot meet it.
void RunOffThread(const std::function<void()>& work, const std::function<void()>& tick = {});

}  // namespace orvandel::ui
