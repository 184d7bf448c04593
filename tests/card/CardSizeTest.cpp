// SPDX-License-Identifier: GPL-3.0-or-later
// A file of every size that meets a boundary of the copy (its chunk, a batch's held bytes) and
// one of a real game's size: copied byte for byte, and a change on the card between writing and
// reading back caught at each.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "card/CardCopy.h"
#include "card/CardPlan.h"
#include "card/FatCard.h"
#include "output/Fixtures.h"
#include "support/FileBytes.h"
#include "support/ScratchDir.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMiB = 1 << 20;

// Bytes that differ from one position to the next, so that a chunk read twice or out of
// place shows.
std::string Pattern(std::uint64_t size) {
  std::string bytes(size, '\0');
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  for (char& c : bytes) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    c = static_cast<char>(x >> 56);
  }
  return bytes;
}

enum class Card { Folder, Fat };

struct Row {
  const char* name;
  std::uint64_t size;
};
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }
void PrintTo(Card card, std::ostream* out) { *out << (card == Card::Folder ? "Folder" : "Fat"); }

const Row kSizes[] = {
    {"Empty", 0},
    {"OneByte", 1},
    {"ChunkLessOne", kMiB - 1},
    {"OneChunk", kMiB},
    {"ChunkAndOne", kMiB + 1},
    {"ThreeChunksAndOne", 3 * kMiB + 1},
    {"PastTheHeldBytes", 33 * kMiB + 1},  // a batch's 32 MiB and one chunk
    {"HundredMegabytes", 100'000'000},
};

class CardSizeTest : public ::testing::TestWithParam<std::tuple<Card, Row>> {
 protected:
  void SetUp() override {
    if (std::get<0>(GetParam()) == Card::Fat) {
      if (!test::FatCard::Usable()) return;
      fat_.emplace(dir_.path(), 160 * 1024);
      root_ = fat_->root();
    } else {
      root_ = dir_.path() / "card";
      fs::create_directory(root_);
    }
    fs::create_directories(root_ / "dosbox");
    test::WriteFile(root_ / "dosbox" / "dosbox", "an emulator");
    fs::create_directories(save_);
    test::WriteFile(save_ / "GAME.DAT", bytes_);
  }

  card::CardPlan Plan() {
    return card::PlanCardCopy(save_.string(), test::FullSettings(), root_.string());
  }

  fs::path OnCard() const { return root_ / "dosbox/games/keen/GAME.DAT"; }

  const std::string bytes_ = Pattern(std::get<1>(GetParam()).size);
  test::ScratchDir dir_;
  fs::path save_ = dir_.path() / "save";
  fs::path root_;
  std::optional<test::FatCard> fat_;
};

TEST_P(CardSizeTest, IsCopiedByteForByte) {
  const auto plan = Plan();
  const auto result = card::CopyToCard(plan, {});
  EXPECT_EQ(result.copied, std::vector<std::string>{"GAME.DAT"});
  EXPECT_TRUE(test::ReadFile(OnCard()) == bytes_) << "the card's GAME.DAT differs";
}

// The last byte changed, and a byte added past the end: each is seen, and the card gets no
// GAME.DAT.
TEST_P(CardSizeTest, AChangeOnTheCardBeforeReadingBackIsCaught) {
  enum class Change { LastByte, OneMore };
  for (const Change change : {Change::LastByte, Change::OneMore}) {
    if (change == Change::LastByte && bytes_.empty()) continue;
    SCOPED_TRACE(change == Change::LastByte ? "the last byte changed" : "a byte added");
    card::CopyOptions options;
    options.beforeReadBack = [&](const std::string& written) {
      std::fstream file(written, std::ios::in | std::ios::out | std::ios::binary);
      if (change == Change::LastByte) {
        file.seekp(static_cast<std::streamoff>(bytes_.size() - 1));
        file.put(static_cast<char>(~bytes_.back()));
      } else {
        // The FUSE driver drops a write that only starts past the end: the last byte is
        // written again with the one added.
        const std::size_t from = bytes_.empty() ? 0 : bytes_.size() - 1;
        file.seekp(static_cast<std::streamoff>(from));
        file.write(bytes_.data() + from, static_cast<std::streamsize>(bytes_.size() - from));
        file.put('X');
      }
    };
    try {
      card::CopyToCard(Plan(), options);
      ADD_FAILURE() << "the change went unseen";
    } catch (const card::CardCopyFailed& e) {
      EXPECT_STREQ(e.what(),
                   "GAME.DAT on the card differs from the save folder's after writing: the card "
                   "or its reader may be failing");
    }
    EXPECT_FALSE(fs::exists(OnCard()));
  }
}

INSTANTIATE_TEST_SUITE_P(EachBoundary, CardSizeTest,
                         ::testing::Combine(::testing::Values(Card::Folder, Card::Fat),
                                            ::testing::ValuesIn(kSizes)),
                         [](const auto& instance) {
                           return std::string(std::get<0>(instance.param) == Card::Folder ? "Folder"
                                                                                          : "Fat") +
                                  std::get<1>(instance.param).name;
                         });

}  // namespace
}  // namespace orvandel
