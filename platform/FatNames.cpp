// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FatNames.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "platform/AsciiCase.h"
#include "platform/FatUpCaseTable.h"

namespace orvandel::platform {

namespace {

// Lies above 0x10FFFF, the highest code point, so no decoded character can equal it.
constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// The code point at the front of text and its length in bytes; kNotUtf8 and 1 where the bytes
// are not the shortest UTF-8 of a scalar value.
std::pair<char32_t, std::size_t> Decode(std::string_view text) {
  // Where char is signed, a byte such as 0xC3 would be negative and fail the comparisons below,
  // hence the cast. The text must not be empty, as byte 0 is read at once.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length;
  char32_t cp, least;
  // The lead byte gives the length and the top bits, each later byte six more: C3 A9 starts with
  // 3, then 3 << 6 | 0x29 makes 0xE9.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, least = 0x10000;
  } else {
    return {kNotUtf8, 1};
  }
  if (text.size() < length) return {kNotUtf8, 1};
  for (std::size_t i = 1; i < length; ++i) {
    // A broken sequence reports length 1, not its intended length, so the caller resumes at the
    // very next byte and loses no valid character that follows.
    if ((byte(i) & 0xC0) != 0x80) return {kNotUtf8, 1};
    cp = cp << 6 | (byte(i) & 0x3F);
  }
  // The bytes C0 AF would decode to 0x2F, a slash, but that is below the 0x80 a two-byte form must
  // reach, so they are refused. Surrogate halves are no scalar values either.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return {kNotUtf8, 1};
  return {cp, length};
}

// The reverse of Decode, always in the shortest form: 0xE9 becomes 0xC0 | 3 and 0x80 | 0x29, that
// is C3 A9. It checks nothing, so cp must be a scalar value.
void Encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

constexpr char32_t UpCase(char32_t cp) {
  if (cp > 0xFFFF) return cp;  // the table covers the basic plane only
  const auto& runs = fat_upcase::kRuns;
  // Finds the first run that starts after cp; the run before it is the only candidate. This needs
  // the runs sorted by first and not overlapping.
  const auto* run =
      std::upper_bound(std::begin(runs), std::end(runs), cp,
                       [](char32_t c, const fat_upcase::Run& r) { return c < r.first; });
  if (run == std::begin(runs)) return cp;
  --run;
  // A run with step 2 maps only the code points at an even distance from its first; those between
  // keep their value.
  if (cp > run->last || (cp - run->first) % run->step != 0) return cp;
  return static_cast<char32_t>(static_cast<std::int32_t>(cp) + run->delta);
}

constexpr bool ForbiddenCharacter(char32_t cp) {
  // The test for cp < 0x80 must come before the cast to char, which would cut U+012A down to 0x2A
  // and take it for an asterisk.
  return cp < 0x20 || cp == 0x7F ||
         (cp < 0x80 &&
          std::string_view("\"*/:<>?\\|").find(static_cast<char>(cp)) != std::string_view::npos);
}

// Most names on a card are ASCII: a byte below 0x80 is its own code point, so a table of 128
// answers for it, made from the same rules as the rest.
struct AsciiByte {
  char upper;
  bool forbidden;
};
constexpr std::array<AsciiByte, 128> kAscii = [] {
  std::array<AsciiByte, 128> table{};
  for (char32_t c = 0; c < 128; ++c)
    table[c] = {static_cast<char>(UpCase(c)), ForbiddenCharacter(c)};
  return table;
}();

constexpr bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// DOS takes these names for its devices whatever the extension.
bool DeviceName(std::string_view name) {
  // Cut at the first dot, not the last, then stripped of blanks: "con .tar.gz" leaves "con" and
  // counts as a device. Without a dot the whole name is the base.
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
  for (std::string_view device : kPlain) {
    if (SameIgnoringAsciiCase(base, device)) return true;
  }
  // The size test comes first because base[3] is read next. The digit 0 is left out, so "COM0"
  // passes while "com1.txt" does not.
  return base.size() == 4 && base[3] >= '1' && base[3] <= '9' &&
         (SameIgnoringAsciiCase(base.substr(0, 3), "COM") ||
          SameIgnoringAsciiCase(base.substr(0, 3), "LPT"));
}

}  // namespace

// Walks the whole name and gathers all its faults instead of stopping at the first; FatNameRefusal
// then chooses which one to tell.
FatNameFaults FatNameCheck(std::string_view name) {
  FatNameFaults faults;
  if (name.empty()) {
    faults.empty = true;
    return faults;
  }
  std::size_t units = 0;
  for (std::string_view rest = name; !rest.empty();) {
    ++units;
    if (IsAscii(rest.front())) {
      faults.forbidden |= kAscii[static_cast<unsigned char>(rest.front())].forbidden;
      rest.remove_prefix(1);
      continue;
    }
    const auto [cp, length] = Decode(rest);
    if (cp == kNotUtf8) faults.notUtf8 = true;
    if (cp != kNotUtf8 && ForbiddenCharacter(cp)) faults.forbidden = true;
    if (cp != kNotUtf8 && cp > 0xFFFF) ++units;  // a surrogate pair
    rest.remove_prefix(length);
  }
  faults.trailing = name.back() == '.' || name.back() == ' ';
  faults.tooLong = units > kMaxFatNameLength;
  faults.device = DeviceName(name);
  return faults;
}

std::optional<std::string> FatNameRefusal(std::string_view name) {
  const FatNameFaults faults = FatNameCheck(name);
  if (faults.empty) return "An empty name is no name on FAT";
  if (!faults.Any()) return std::nullopt;
  const std::string shown = PrintableName(name);
  // Only the first fault in this order is told: "a:." is refused for its colon, not for its final
  // dot.
  if (faults.notUtf8) return shown + " is not valid UTF-8, which FAT's long names need";
  if (faults.forbidden) {
    return shown +
           " holds a character FAT does not allow (\" * / : < > ? \\ | or a control "
           "character)";
  }
  if (faults.trailing) return shown + " ends in a dot or a blank, which FAT does not keep";
  if (faults.tooLong) return shown + " is longer than the 255 characters of a FAT name";
  if (faults.device) return shown + " is a DOS device name";
  return std::nullopt;
}

std::string FatFolded(std::string_view name) {
  std::string folded;
  folded.reserve(name.size());
  for (std::string_view rest = name; !rest.empty();) {
    if (IsAscii(rest.front())) {
      folded += kAscii[static_cast<unsigned char>(rest.front())].upper;
      rest.remove_prefix(1);
      continue;
    }
    const auto [cp, length] = Decode(rest);
    if (cp == kNotUtf8) {
      // A byte that is not UTF-8 is copied as it is, so two names that differ in such a byte stay
      // different.
      folded += rest.front();
    } else {
      Encode(UpCase(cp), folded);
    }
    rest.remove_prefix(length);
  }
  return folded;
}

std::size_t FatLength(std::string_view text) {
  std::size_t units = 0;
  for (std::string_view rest = text; !rest.empty();) {
    const auto [cp, length] = Decode(rest);
    units += cp != kNotUtf8 && cp > 0xFFFF ? 2 : 1;
    rest.remove_prefix(length);
  }
  return units;
}

std::string PrintableName(std::string_view text) {
  std::string shown;
  for (std::string_view rest = text; !rest.empty();) {
    const auto [cp, length] = Decode(rest);
    if (cp == kNotUtf8 || cp < 0x20 || cp == 0x7F) {
      // Room for the backslash, the x, two hex digits and the closing NUL; a line break is shown
      // as \x0A.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(rest.front()));
      shown += escaped;
    } else {
      shown.append(rest.substr(0, length));
    }
    rest.remove_prefix(length);
  }
  return shown;
}

}  // namespace orvandel::platform
