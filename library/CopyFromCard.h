// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "card/CardCopy.h"
#include "card/CardPlan.h"

namespace orvandel::library {

// The game in cardRoot/folder bound for dest on this computer, planned and checked as a copy to
// the card is, the other way: the card's folder is the source, dest the game's folder. The
// parent of dest is made where it is missing. Raises card::CardRefused.
card::CardPlan PlanCopyFromCard(const std::string& cardRoot, const std::string& folder,
                                const std::string& dest);

// "doom is in /home/ann/gp2x/doom: 3 files replaced, 214 added, 2 kept."
std::string CopiedBackMessage(const card::CardPlan& plan, const card::CopyResult& result);

}  // namespace orvandel::library
