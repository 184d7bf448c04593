// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#ifdef ORVANDEL_COVERAGE
// GCC's counters are written at exit(), which _exit skips.
extern "C" void __gcov_dump();
#endif

namespace orvandel::test {

namespace fs = std::filesystem;

// Forks, runs the callback in the child and turns the wait status into one number for the parent.
// RunProgram builds on it: its callback sets up environment, descriptors and directory, then
// replaces the child by the program. The child always leaves through _exit, so it never returns
// into the caller's code or runs the parent's exit handlers.
int RunInChild(const std::function<int()>& fn, bool unprivileged, unsigned watchdogSeconds) {
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (watchdogSeconds > 0) ::alarm(watchdogSeconds);
    if (unprivileged && ::geteuid() == 0) {
      constexpr gid_t kNobody = 65534;
      // The user goes last: once root is given up, the groups could no longer be changed.
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        ::_exit(125);
      }
    }
    int status = 126;
    try {
      status = fn();
    } catch (...) {
      status = 127;
    }
#ifdef ORVANDEL_COVERAGE
    __gcov_dump();
#endif
    ::_exit(status);
  }
  int status = 0;
  // A signal can interrupt the wait, so it is tried again.
  while (::waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

int RunProgram(const std::vector<std::string>& argv, const fs::path& dir,
               const std::map<std::string, std::string>& env, const fs::path& log) {
  return RunInChild([&] {
    for (const auto& [key, value] : env) ::setenv(key.c_str(), value.c_str(), 1);
    int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0 || ::chdir(dir.c_str()) != 0) return 126;
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    // Reached only when execvp fails, as success does not return.
    return 127;
  });
}

}  // namespace orvandel::test
