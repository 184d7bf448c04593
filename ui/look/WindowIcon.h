// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace orvandel::ui {

// The window icon, from the pixels of its PNG files decoded when the program was built: decoding
// every size at each start cost start-up a tenth.
QIcon WindowIcon();

}  // namespace orvandel::ui
