// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

namespace orvandel::test {

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
// The bytes of a checked-in fixture below tests/.
std::string Fixture(const std::string& relative);

}  // namespace orvandel::test
