// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <functional>

namespace orvandel::ui {

// An icon made by make when something first asks for a picture or the sizes of it, not when
// it is given: an icon that is set but never drawn costs nothing. Whether it is empty is
// answered by empty alone, without making it.
QIcon DeferredIcon(std::function<QIcon()> make, bool empty = false);

}  // namespace orvandel::ui
