#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace orvandel::test {

// A fresh temporary directory made the current directory for the lifetime of the object.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
// The bytes of a checked-in fixture below tests/.
std::string Fixture(const std::string& relative);

int OpenDescriptorCount();

// Runs fn in a forked child and gives its exit status (or 128 + signal). With
// unprivileged set, a child running as root first drops to an ordinary user, so that
// permission bits bind it.
int RunInChild(const std::function<int()>& fn, bool unprivileged = false);

}  // namespace orvandel::test
