// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/resource.h>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orvandel::test {

// A fresh temporary directory (below under) made the current directory for the lifetime of
// the object.
class ScratchDir {
 public:
  explicit ScratchDir(const std::filesystem::path& under = std::filesystem::temp_directory_path());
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

// While it lives, the process can open no descriptor beyond those open now.
class NoSpareDescriptors {
 public:
  NoSpareDescriptors();
  ~NoSpareDescriptors();
  NoSpareDescriptors(const NoSpareDescriptors&) = delete;
  NoSpareDescriptors& operator=(const NoSpareDescriptors&) = delete;

  bool Holds() const { return holds_; }

 private:
  rlimit before_{};
  bool holds_ = false;
};

// Memory-backed storage where there is some, so that flushing to disk costs nothing.
std::filesystem::path MemoryBacked();

// The names in a folder.
std::set<std::string> Names(const std::filesystem::path& dir = ".");

// Every entry below dir by relative path: a file's bytes, a link's target, or the kind of
// anything else. Two equal snapshots: nothing was added, removed or changed.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir = ".");

// The lines, each ended by one LF, as the files hold them.
std::string Joined(const std::vector<std::string>& lines);

// The handheld's two fixed places moved below top: "/mnt/sd/" becomes top/sd/ and
// "/usr/gp2x" top/gp2x; nothing else of text changes.
std::string OnScratchCard(std::string text, const std::filesystem::path& top);

// Whether a program of that name is on PATH.
bool OnPath(const std::string& program);

// Makes every later call of that system call in this process (and its children) fail with
// error, as a file system might answer it. False where the system cannot filter its calls.
bool RefuseSystemCall(long number, int error);

// Runs fn in a forked child and gives its exit status (or 128 + signal). With
// unprivileged set, a child running as root first drops to an ordinary user, so that
// permission bits bind it. A watchdog kills a child still running after that many seconds
// (128 + SIGALRM).
int RunInChild(const std::function<int()>& fn, bool unprivileged = false,
               unsigned watchdogSeconds = 0);

// Runs argv in dir with extra environment, standard input from /dev/null and both outputs
// into log; gives the exit status as RunInChild does (127: it could not be run).
int RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& dir,
               const std::map<std::string, std::string>& env, const std::filesystem::path& log);

}  // namespace orvandel::test
