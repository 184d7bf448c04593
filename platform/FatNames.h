// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvandel::platform {

// FAT's long names hold at most 255 UTF-16 units.
inline constexpr std::size_t kMaxFatNameLength = 255;

// The rules a name breaks as FAT (and DOS, DOSBox) take one file or folder name.
struct FatNameFaults {
  bool empty = false;
  bool notUtf8 = false;    // not valid UTF-8: FAT keeps long names in UTF-16
  bool forbidden = false;  // " * / : < > ? \ |, a control character or DEL
  bool trailing = false;   // ends in a dot or a blank, which FAT drops
  bool tooLong = false;    // more than kMaxFatNameLength UTF-16 units
  bool device = false;     // CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, with any extension

  bool Any() const { return empty || notUtf8 || forbidden || trailing || tooLong || device; }
};

FatNameFaults FatNameCheck(std::string_view name);

// Why FAT (and DOS, DOSBox) would refuse name as one file or folder name ("CON is a DOS device
// name", …), or nullopt when it takes it.
std::optional<std::string> FatNameRefusal(std::string_view name);

// name folded as FAT compares names (its up-case table: the Unicode simple upper-case mapping of
// the Basic Multilingual Plane), as UTF-8; name must have passed FatNameRefusal.
std::string FatFolded(std::string_view name);

// UTF-16 units of text, as FAT's long names count them; a byte that is not UTF-8 counts one.
std::size_t FatLength(std::string_view text);

// text fit for a message: bytes that are not UTF-8, control characters and DEL as \xNN.
std::string PrintableName(std::string_view text);

}  // namespace orvandel::platform
