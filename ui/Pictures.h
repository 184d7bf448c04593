#pragma once

#include <QWidget>

namespace orvandel::ui {

// The three pictures of the main window, drawn by code: Image1 the pad drawing (each pad
// button's outline with a leader line to its binding field), Image2 the title banner, Image3
// the small logo. Nothing for any other name.
QWidget* CreatePicture(const char* name, QWidget* parent);

}  // namespace orvandel::ui
