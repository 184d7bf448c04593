#pragma once

#include <QString>
#include <QWidget>
#include <span>
#include <string_view>

#include "ui/ControlTable.h"

namespace orvandel::ui {

// The core's tables hold ASCII texts.
inline QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Builds one control of a layout table on its parent, named and placed as the row says.
QWidget* CreateControl(const ControlRow& row, QWidget* parent);

// Places a window as both windows' FormCreate formulas do: half the screen's width and height
// (integer halves) less the given amounts.
void PlaceOnScreen(QWidget& window, int lessLeft, int lessTop);

// Makes each label the buddy of the control it names and gives that control the label's text
// as its accessible name (a list also as its description, which is what gets announced).
void LinkLabels(std::span<const ControlRow> rows, QWidget* window);

}  // namespace orvandel::ui
