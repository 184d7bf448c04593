// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "card/CardPlan.h"

namespace orvandel::card {

struct CardProgress {
  std::uint64_t bytesDone = 0;
  std::uint64_t bytesTotal = 0;  // of the files to write
  std::size_t filesDone = 0;     // written; CopyResult tells which are on the card for good
  std::size_t filesTotal = 0;
  std::string current;  // the file being written, below the game folder
};

struct CopyOptions {
  // Every Changed file replaced, as if each were chosen (CardFile::replace).
  bool replaceChanged = false;
  bool verify = true;  // read each file back from the card and compare
  // Called as bytes go out, from the copying thread.
  std::function<void(const CardProgress&)> progress;
  // Asked before each file; true stops the copy there, once the files written before it are
  // on the card, verified and named.
  std::function<bool()> cancelled;
  // For the tests: before each write to the card and each rename, and between a file's
  // writing and its reading back (given the file being written).
  std::function<void()> beforeWrite;
  std::function<void(const std::string&)> beforeReadBack;
};

struct CopyResult {
  std::size_t replaced = 0, added = 0, kept = 0, unchanged = 0;
  bool cancelled = false;
  std::vector<std::string> copied;     // written and verified, below the game folder
  std::vector<std::string> notCopied;  // left out by a cancel
  std::vector<std::string> keptNames;  // the card's versions kept
};

// A copy that stopped at a file; what was copied before it stays on the card, whole.
class CardCopyFailed : public std::runtime_error {
 public:
  CardCopyFailed(const std::string& message, std::vector<std::string> copied,
                 std::vector<std::string> notCopied, std::string standing = {})
      : std::runtime_error(message),
        copied_(std::move(copied)),
        notCopied_(std::move(notCopied)),
        standing_(std::move(standing)) {}
  // "dosbox.conf and doom.gpe were copied; DOOM.WAD and 3 more were not."
  std::string CopiedSentence() const;
  // Whether the game is complete on the card, then CopiedSentence: what the user is told
  // after the failure itself.
  std::string WhatIsLeft() const;

 private:
  std::vector<std::string> copied_, notCopied_;
  std::string standing_;
};

// Writes the plan's files onto the card, each whole or not at all, as a save writes; makes
// the folders it needs and removes nothing of the card's. Raises CardCopyFailed, or
// CardRefused when replacing would not fit.
CopyResult CopyToCard(const CardPlan& plan, const CopyOptions& options);

// "doom is on the card in dosbox/games/doom: 3 files replaced, 214 added, 2 kept."; after a
// cancel, whether the game is complete on the card first.
std::string EndMessage(const CardPlan& plan, const CopyResult& result);

// After a copy cut short with those files not copied: "keen is not complete on the card: its
// launch script was not copied, so the handheld does not show it. Copy to Card again to
// finish."
std::string Standing(const CardPlan& plan, const std::vector<std::string>& notCopied);

}  // namespace orvandel::card
