// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace orvandel::test {

using Variables = std::initializer_list<std::pair<std::string, std::optional<std::string>>>;

// Sets environment variables (nullopt: unset) for its lifetime, then puts them back.
class EnvironmentGuard {
 public:
  EnvironmentGuard() = default;
  explicit EnvironmentGuard(Variables values) {
    for (const auto& [key, value] : values) Change(key, value);
  }
  // Variables that did not exist before are unset again, not left empty.
  ~EnvironmentGuard() {
    for (const auto& [key, value] : saved_) Set(key, value);
  }
  EnvironmentGuard(const EnvironmentGuard&) = delete;
  EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

  // Only the first change of a key records its old value. If A was 1 and is changed to 2 and then
  // 3, the destructor still puts back 1.
  void Change(const std::string& key, const std::optional<std::string>& value) {
    if (!saved_.contains(key)) {
      // The text getenv points to may change with a later setenv, so it is copied before Set runs.
      const char* old = std::getenv(key.c_str());
      saved_[key] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    Set(key, value);
  }

 private:
  static void Set(const std::string& key, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(key.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(key.c_str());
    }
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace orvandel::test
