// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>

namespace orvandel::ui {

// A text as the core takes it: in the encoding of the system's locale, as file names are.
inline std::string Local8Bit(const QString& text) { return text.toLocal8Bit().toStdString(); }

}  // namespace orvandel::ui
