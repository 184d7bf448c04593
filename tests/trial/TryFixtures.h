// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "support/Scratch.h"

namespace orvandel::test {

using Variables = std::initializer_list<std::pair<std::string, std::optional<std::string>>>;

// Sets environment variables (nullopt: unset) for its lifetime, then puts them back.
class EnvironmentGuard {
 public:
  EnvironmentGuard() = default;
  explicit EnvironmentGuard(Variables values) {
    for (const auto& [key, value] : values) Change(key, value);
  }
  ~EnvironmentGuard() {
    for (const auto& [key, value] : saved_) Set(key, value);
  }
  EnvironmentGuard(const EnvironmentGuard&) = delete;
  EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

  void Change(const std::string& key, const std::optional<std::string>& value) {
    if (!saved_.contains(key)) {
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

// A program: an executable shell script of that body.
inline void WriteProgram(const std::filesystem::path& path, const std::string& body) {
  WriteFile(path, "#!/bin/sh\n" + body);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// Whether cond holds within the time, asked every 20 ms.
inline bool Eventually(const std::function<bool()>& cond,
                       std::chrono::milliseconds within = std::chrono::seconds(20)) {
  const auto until = std::chrono::steady_clock::now() + within;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace orvandel::test
