// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QPainter;
class QWidget;

namespace orvandel::ui {

// The title banner on page 3: the program's name over a line saying what it is for.
void PaintBanner(QPainter& painter, const QWidget& picture);

// The small logo on page 3: a DOS prompt.
void PaintLogo(QPainter& painter, const QWidget& picture);

}  // namespace orvandel::ui
