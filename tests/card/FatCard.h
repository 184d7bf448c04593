// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/FolderSnapshot.h"
#include "support/NeedPrograms.h"
#include "support/ScratchDir.h"

namespace orvandel::test {

// A FAT32 file system in an image file, mounted through FUSE for the object's lifetime, as
// a card in a reader is. The FUSE process can be killed, as a card is pulled out.
class FatCard {
 public:
  enum class Mode { ReadWrite, ReadOnly };

  // Skips (fails under the test command) where FUSE's FAT driver cannot be run; call it at a
  // test's start and return when it gives false.
  static bool Usable() {
    NeedDriver();
    return !::testing::Test::IsSkipped() && !::testing::Test::HasFailure();
  }

  // Made in dir: the image, the mount point "card" and the driver's log.
  explicit FatCard(const std::filesystem::path& dir, unsigned kilobytes = 40 * 1024,
                   Mode mode = Mode::ReadWrite)
      : image_(dir / "card.img"), root_(dir / "card") {
    std::filesystem::create_directories(root_);
    if (RunProgram({"mkfs.vfat", "-F", "32", "-C", image_.string(), std::to_string(kilobytes)}, dir,
                   {}, dir / "mkfs.log") != 0) {
      ADD_FAILURE() << "mkfs.vfat failed: " << ReadFile(dir / "mkfs.log");
      return;
    }
    struct stat before;
    ::stat(root_.c_str(), &before);
    const std::string option = mode == Mode::ReadWrite ? "rw+" : "ro";
    pid_ = ::fork();
    if (pid_ == 0) {
      const int log = ::open((dir / "fusefat.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(log, 1);
      ::dup2(log, 2);
      ::execlp("fusefat", "fusefat", "-f", "-s", "-o", option.c_str(), image_.c_str(),
               root_.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Mounted once the mount point is another file system's root.
    for (int i = 0; i < 1000; ++i) {
      struct stat now;
      if (::stat(root_.c_str(), &now) == 0 && now.st_dev != before.st_dev) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "fusefat did not mount: " << ReadFile(dir / "fusefat.log");
  }
  ~FatCard() {
    Unmount();
    if (pid_ > 0) Pull();
  }
  FatCard(const FatCard&) = delete;
  FatCard& operator=(const FatCard&) = delete;

  const std::filesystem::path& root() const { return root_; }
  pid_t driver() const { return pid_; }

  // The driver killed, as the card is pulled out of its reader.
  void Pull() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    Unmount();
  }

 private:
  static void NeedDriver() {
    NeedPrograms({"mkfs.vfat", "fusefat", "fusermount"});
    if (::testing::Test::IsSkipped() || ::testing::Test::HasFailure()) return;
    if (::access("/dev/fuse", R_OK | W_OK) == 0) return;
    const std::string message = "/dev/fuse cannot be opened: FAT images cannot be mounted";
    const char* required = std::getenv("ORVANDEL_REQUIRE_PEERS");
    if (required && std::string_view(required) == "1") FAIL() << message;
    GTEST_SKIP() << message;
  }

  void Unmount() {
    if (mounted_) {
      RunProgram({"fusermount", "-u", "-z", root_.string()}, root_.parent_path(), {},
                 root_.parent_path() / "umount.log");
    }
    mounted_ = false;
    if (pid_ > 0) {
      int status;
      for (int i = 0; i < 500 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (::waitpid(pid_, &status, WNOHANG) != 0) pid_ = -1;
    }
  }

  std::filesystem::path image_, root_;
  pid_t pid_ = -1;
  bool mounted_ = true;
};

}  // namespace orvandel::test
