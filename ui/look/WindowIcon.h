// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace orvandel::ui {

// The window icon, from the PNG files built into the program. Its files are found and decoded
// when a platform first asks for a picture of it: the offscreen platform never does, and
// decoding every size would cost start-up a tenth.
QIcon WindowIcon();

}  // namespace orvandel::ui
