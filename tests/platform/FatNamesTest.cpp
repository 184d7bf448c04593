// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FatNames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/NeedPrograms.h"
#include "support/ScratchDir.h"

namespace orvandel {
namespace {

using platform::FatFolded;
using platform::FatNameRefusal;

TEST(FatNames, EachRuleRefusesItsNamesAndNamesNearThemPass) {
  const std::string forbidden =
      " holds a character FAT does not allow (\" * / : < > ? \\ | or a control character)";
  const struct {
    std::string name;
    std::optional<std::string> refusal;
  } cases[] = {
      {"DOOM.EXE", std::nullopt},
      {"levels.tar.gz", std::nullopt},
      {" leading blank", std::nullopt},
      {"\xC3\x89.DAT", std::nullopt},                  // É: UTF-8 is what FAT's long names hold
      {"\xD0\xBF\xD1\x80\xD0\xB8.txt", std::nullopt},  // при
      {"\xF0\x9F\x8E\xAE", std::nullopt},              // beyond the basic plane: two units
      {"", "An empty name is no name on FAT"},
      {"\xC9.DAT", "\\xC9.DAT is not valid UTF-8, which FAT's long names need"},   // Latin-1
      {"\xC0\xAF", "\\xC0\\xAF is not valid UTF-8, which FAT's long names need"},  // overlong /
      {"\xED\xA0\x80", "\\xED\\xA0\\x80 is not valid UTF-8, which FAT's long names need"},
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80 is not valid UTF-8, which FAT's long names need"},
      {"A\xE2\x82", "A\\xE2\\x82 is not valid UTF-8, which FAT's long names need"},  // cut short
      {"DEL\x7F", "DEL\\x7F" + forbidden},
      {"TAB\tX", "TAB\\x09X" + forbidden},
      {"A:B", "A:B" + forbidden},
      {"WHAT?", "WHAT?" + forbidden},
      {"back\\slash", "back\\slash" + forbidden},
      {"pipe|", "pipe|" + forbidden},
      {"NAME.", "NAME. ends in a dot or a blank, which FAT does not keep"},
      {"NAME ", "NAME  ends in a dot or a blank, which FAT does not keep"},
      {"..", ".. ends in a dot or a blank, which FAT does not keep"},
      {std::string(255, 'a'), std::nullopt},
      {std::string(256, 'a'),
       std::string(256, 'a') + " is longer than the 255 characters of a FAT name"},
      {std::string(254, 'a') + "\xC3\xA9", std::nullopt},  // one unit, two bytes
      {std::string(254, 'a') + "\xF0\x9F\x8E\xAE",
       std::string(254, 'a') + "\xF0\x9F\x8E\xAE is longer than the 255 characters of a FAT name"},
      {"CON", "CON is a DOS device name"},
      {"con", "con is a DOS device name"},
      {"NUL.DAT", "NUL.DAT is a DOS device name"},
      {"AUX.TXT", "AUX.TXT is a DOS device name"},
      {"Prn.tar.gz", "Prn.tar.gz is a DOS device name"},
      {"COM1", "COM1 is a DOS device name"},
      {"com9.cfg", "com9.cfg is a DOS device name"},
      {"LPT1", "LPT1 is a DOS device name"},
      {"lpt9", "lpt9 is a DOS device name"},
      {"CON .TXT", "CON .TXT is a DOS device name"},
      {"COM0", std::nullopt},
      {"COM10", std::nullopt},
      {"LPT", std::nullopt},
      {"CONFIG.SYS", std::nullopt},
      {"NULL", std::nullopt},
      {"AUXDATA.DAT", std::nullopt},
      {"X.CON", std::nullopt},
      // Where ASCII bytes meet the rest: either side of 0x20, 0x7F and 0x80, and mixed names.
      {"\x1F", "\\x1F" + forbidden},
      {" ~", std::nullopt},
      {"\x80", "\\x80 is not valid UTF-8, which FAT's long names need"},
      {"caf\xC3\xA9:", "caf\xC3\xA9:" + forbidden},
      {"\xC3\xA9\x7F", "\xC3\xA9\\x7F" + forbidden},
      {"\xC3\xA9\x80z", "\xC3\xA9\\x80z is not valid UTF-8, which FAT's long names need"},
      {"\xF0\x9F\x8E\xAE" + std::string(253, 'a'), std::nullopt},
      {"\xF0\x9F\x8E\xAE" + std::string(254, 'a'),
       "\xF0\x9F\x8E\xAE" + std::string(254, 'a') +
           " is longer than the 255 characters of a FAT name"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FatNameRefusal(c.name), c.refusal) << c.name;
  }
}

TEST(FatNames, FoldsAsFatsUpCaseTable) {
  const struct {
    const char* name;
    const char* folded;
  } cases[] = {
      {"doom.exe", "DOOM.EXE"},
      {"Level_1 [x].dat", "LEVEL_1 [X].DAT"},
      {"\xC3\xA9.dat", "\xC3\x89.DAT"},                          // é → É
      {"\xC3\xBF", "\xC5\xB8"},                                  // ÿ → Ÿ, outside Latin-1
      {"\xC2\xB5", "\xCE\x9C"},                                  // micro sign → Greek Mu
      {"\xC4\xB1", "I"},                                         // dotless ı → I
      {"\xC5\xBF", "S"},                                         // long s → S
      {"\xC3\x9F", "\xC3\x9F"},                                  // ß has no one-letter upper case
      {"\xC7\x86\xC7\x85", "\xC7\x84\xC7\x84"},                  // ǆǅ → ǄǄ
      {"\xD0\xBF\xD1\x80\xD0\xB8", "\xD0\x9F\xD0\xA0\xD0\x98"},  // при → ПРИ
      {"\xE1\xBE\x80", "\xE1\xBE\x88"},          // ᾀ → ᾈ, though its full upper is two
      {"\xEF\xBD\x81", "\xEF\xBC\xA1"},          // fullwidth a → A
      {"\xF0\x90\x90\xA8", "\xF0\x90\x90\xA8"},  // Deseret: beyond the table's plane
      {"\xE2\x84\xAA", "\xE2\x84\xAA"},          // Kelvin sign is upper case already
      // Where ASCII bytes meet the rest.
      {"@[`{~\x7F", "@[`{~\x7F"},                  // next to a-z and A-Z: unchanged
      {"\x01z\x1F", "\x01Z\x1F"},                  // control bytes pass, letters between fold
      {"\x7F\xC2\x80", "\x7F\xC2\x80"},            // DEL, then U+0080
      {"a\x80z", "A\x80Z"},                        // a stray byte is kept, ASCII after it folds
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},  // été → ÉTÉ
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FatFolded(c.name), c.folded) << c.name;
  }
}

// A second reading of the whole table: Perl's copy of the Unicode Character Database, read apart
// from the one the table was made from.
TEST(FatNames, EveryBasicPlaneCharacterFoldsAsTheCharacterDatabaseSays) {
  test::NeedPrograms({"perl"});
  if (IsSkipped() || HasFatalFailure()) return;
  test::ScratchDir dir;
  const int status = test::RunProgram(
      {"perl", "-MUnicode::UCD=prop_invmap", "-e",
       "my ($list, $map, $format, $default) = prop_invmap('Simple_Uppercase_Mapping');"
       "die $format unless $format eq 'a';"
       "for my $i (0 .. $#$list - 1) {"
       "  next if $map->[$i] eq '0';"
       "  for my $c ($list->[$i] .. $list->[$i + 1] - 1) {"
       "    last if $c > 0xFFFF;"
       "    printf \"%d %d\\n\", $c, $map->[$i] + $c - $list->[$i];"
       "  }"
       "}"},
      dir.path(), {}, "upper.txt");
  ASSERT_EQ(status, 0) << test::ReadFile("upper.txt");
  std::map<char32_t, char32_t> upper;
  std::istringstream lines(test::ReadFile("upper.txt"));
  for (std::uint32_t from, to; lines >> from >> to;) upper[from] = to;
  ASSERT_GT(upper.size(), 1000u);

  const auto utf8 = [](char32_t cp) {
    std::string out;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))};
    } else {
      out += {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
              static_cast<char>(0x80 | (cp & 0x3F))};
    }
    return out;
  };
  int wrong = 0;
  for (char32_t cp = 0; cp <= 0xFFFF; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;
    const auto found = upper.find(cp);
    const char32_t expected = found == upper.end() || found->second > 0xFFFF ? cp : found->second;
    if (FatFolded(utf8(cp)) != utf8(expected) && ++wrong <= 10) {
      ADD_FAILURE() << std::hex << "U+" << static_cast<std::uint32_t>(cp) << " should fold to U+"
                    << static_cast<std::uint32_t>(expected);
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace orvandel
