// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "binding/KeyTable.h"
#include "support/FileBytes.h"

namespace orvandel {
namespace {

// Checks the key table twice: row by row against a fixture, by rebuilding each fixture line from
// the table, and then alone, for bounds, overlaps, distinct names and counts. Captions pass
// through this function first, since an empty one, a backslash and a grave accent stand in the
// fixture as words.
std::string CaptionWord(std::string_view caption) {
  if (caption.empty()) return "<none>";
  if (caption == "\\") return "<backslash>";
  if (caption == "`") return "<grave>";
  return std::string(caption);
}

// key_table.tsv lists each button's place, size, control name, caption and key name, written
// apart from the code's table.
TEST(KeyTable, EveryButtonHasThePlaceNameCaptionAndKeyNameKeyTableTsvLists) {
  std::istringstream fixture(test::Fixture("binding/key_table.tsv"));
  std::size_t row = 0;
  for (std::string line; std::getline(fixture, line);) {
    if (line.empty() || line[0] == '#') continue;
    // Stops the test here, since a fixture with more rows than the table would index past its end.
    ASSERT_LT(row, KeyTable().size());
    const KeyButton& k = KeyTable()[row];
    std::ostringstream ours;
    ours << k.top << '\t' << k.left << '\t' << k.width << '\t' << k.height << '\t' << k.control
         << '\t' << CaptionWord(k.caption) << '\t' << k.keyName.value_or("<none>");
    EXPECT_EQ(ours.str(), line) << "row " << row;
    EXPECT_EQ(KeyNameAt(row), k.keyName);
    ++row;
  }
  // Fails when the fixture ends early, which the loop alone would not notice.
  EXPECT_EQ(row, kKeyButtonCount);
}

TEST(KeyTable, HasDistinctNamedButtonsThatFitTheWindowWithoutOverlap) {
  const auto& keys = KeyTable();
  std::set<std::string_view> controls;
  int named = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto& a = keys[i];
    controls.insert(a.control);
    named += a.keyName.has_value();
    // DOSBox's mapper ignores a binding whose event name lacks the prefix.
    if (a.keyName) {
      EXPECT_TRUE(a.keyName->starts_with("key_")) << a.control;
    }
    EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.left + a.width <= 618 && a.top + a.height <= 265)
        << a.control;
    for (std::size_t j = i + 1; j < keys.size(); ++j) {
      const auto& b = keys[j];
      // Edges may touch: a button at left 0 and 20 wide is apart from one at left 20, but not from
      // one at left 19 and the same top.
      bool apart = a.left + a.width <= b.left || b.left + b.width <= a.left ||
                   a.top + a.height <= b.top || b.top + b.height <= a.top;
      EXPECT_TRUE(apart) << a.control << " overlaps " << b.control;
    }
  }
  EXPECT_EQ(keys.size(), 102u);
  EXPECT_EQ(controls.size(), 102u);
  EXPECT_EQ(named, 96);
  EXPECT_FALSE(KeyNameAt(keys.size()));
}

}  // namespace
}  // namespace orvandel
