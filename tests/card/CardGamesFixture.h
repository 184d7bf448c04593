// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "card/FatCard.h"
#include "support/FileBytes.h"
#include "support/ScratchDir.h"

namespace orvandel::test {

// The golden save of keen, moved to another folder below the card root by its two spellings.
inline std::string MovedTo(std::string text, const std::string& folder) {
  for (auto at = text.find("dosbox/games/keen"); at != std::string::npos;
       at = text.find("dosbox/games/keen", at + folder.size())) {
    text.replace(at, 17, folder);
  }
  const std::string from = "DIRGAME=${DIRROOT}/games/keen";
  if (const auto at = text.find(from); at != std::string::npos) {
    text.replace(at, from.size(), "DIRGAME=${DIRROOT}/" + folder.substr(folder.find('/') + 1));
  }
  return text;
}

inline const std::string kGoldenConf = Fixture("output/golden/full/dosbox.conf");
inline const std::string kGoldenScript = Fixture("output/golden/full/keen.gpe");
inline const std::string kGoldenMapper = Fixture("output/golden/full/mapper.txt");
inline const std::string kGameLevel(3000, 'L');

// A sound game as a copy leaves it on the card: in folder (which starts "dosbox/"), started
// by script.
inline void PutGame(const std::filesystem::path& root, const std::string& folder,
                    const std::string& script = "keen.gpe") {
  const auto game = root / folder;
  std::filesystem::create_directories(game / "DATA");
  WriteFile(game / "dosbox.conf", MovedTo(kGoldenConf, folder));
  WriteFile(game / script, MovedTo(kGoldenScript, folder));
  WriteFile(game / "mapper.txt", kGoldenMapper);
  WriteFile(game / "KEEN4E.EXE", "MZ keen");
  WriteFile(game / "DATA" / "LEVEL1.DAT", kGameLevel);
}

enum class CardKind { Folder, Fat };
inline void PrintTo(CardKind kind, std::ostream* out) {
  *out << (kind == CardKind::Folder ? "Folder" : "Fat");
}

// A card root in a scratch folder: a plain folder, or a FAT image through FUSE; the emulator
// at dosbox/dosbox.
class ScratchCard {
 public:
  explicit ScratchCard(CardKind kind) {
    if (kind == CardKind::Fat) {
      if (!FatCard::Usable()) return;
      fat_.emplace(dir_.path());
      root_ = fat_->root();
    } else {
      root_ = dir_.path() / "card";
      std::filesystem::create_directory(root_);
    }
    std::filesystem::create_directories(root_ / "dosbox");
    WriteFile(root_ / "dosbox" / "dosbox", "an emulator");
  }
  bool usable() const { return !root_.empty(); }
  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& dir() const { return dir_.path(); }
  FatCard* fat() { return fat_ ? &*fat_ : nullptr; }

 private:
  ScratchDir dir_;
  std::filesystem::path root_;
  std::optional<FatCard> fat_;
};

}  // namespace orvandel::test
