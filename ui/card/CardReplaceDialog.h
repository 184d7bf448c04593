// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <vector>

#include "card/CardPlan.h"

class QTreeWidget;

namespace orvandel::ui {

// Where the copy goes: the card, or this computer (the card's game copied back).
enum class CopyDirection { ToCard, ToThisComputer };

// The destination's other versions of the game's files, one row each ("CardReplaceList") with
// both sizes and modification times and which is newer; a tick replaces the destination's with
// the source's, and starts set only where the destination's is older. Object name
// "CardReplace".
class CardReplaceDialog : public QDialog {
  Q_OBJECT

 public:
  CardReplaceDialog(const std::vector<card::CardFile>& files, QWidget* parent,
                    CopyDirection direction = CopyDirection::ToCard);
  // After Copy: the plan's Changed files marked as ticked, the others left to the destination.
  void Apply(std::vector<card::CardFile>& files) const;

 private:
  QTreeWidget* list_;
};

}  // namespace orvandel::ui
