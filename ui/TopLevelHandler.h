// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QAbstractButton;
class QObject;

namespace orvandel::ui {

// The application's top-level handler: every event handler of the windows runs under it, so
// an exception it throws is shown in the error box and never crosses Qt's event loop.
void RunHandler(const std::function<void()>& handler);

// Runs handler under RunHandler at each click of button, for as long as context lives.
void ConnectHandler(QAbstractButton* button, QObject* context, std::function<void()> handler);

}  // namespace orvandel::ui
