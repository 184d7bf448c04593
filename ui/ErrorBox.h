#pragma once

#include <QString>

namespace orvandel::ui {

// Every message box of the program: title "Orvandel", an error icon and one OK button.
void ShowErrorBox(const QString& text);

}  // namespace orvandel::ui
