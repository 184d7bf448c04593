// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TopLevelHandler.h"

#include <QAbstractButton>
#include <QString>
#include <exception>
#include <utility>

#include "output/OutputError.h"
#include "ui/ErrorBox.h"

namespace orvandel::ui {

// Clauses are tried in order, so OutputError, which also carries details, stands before the
// general std::exception. The last clause takes whatever else was thrown, which has no text to
// show.
void RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const OutputError& e) {
    // File names reach the core as the locale's 8-bit bytes, and come back so.
    ShowErrorBox(QString::fromLocal8Bit(ErrorBoxText(e.what())),
                 QString::fromLocal8Bit(e.Details()));
  } catch (const std::exception& e) {
    ShowErrorBox(QString::fromLocal8Bit(ErrorBoxText(e.what())));
  } catch (...) {
    ShowErrorBox(QString::fromLocal8Bit(ErrorBoxText("Unexpected error")));
  }
}

// The lambda owns the handler, but whatever the handler refers to must live as long as the
// connection, which ends when button or context is destroyed.
void ConnectHandler(QAbstractButton* button, QObject* context, std::function<void()> handler) {
  QObject::connect(button, &QAbstractButton::clicked, context,
                   [handler = std::move(handler)] { RunHandler(handler); });
}

}  // namespace orvandel::ui
