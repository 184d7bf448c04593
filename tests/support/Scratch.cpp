// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Scratch.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace orvandel::test {

namespace fs = std::filesystem;

// Gives tests throwaway folders, snapshots of folder trees, and processes held short of
// descriptors, system calls or root's rights. Much of this acts on the whole process, such as its
// current directory and descriptor limit, so objects that put such state back must end in the
// reverse order of their making. What cannot be undone belongs in a forked child: RunInChild makes
// one and turns its end into a single number, and RunProgram builds on it to start another
// program.
ScratchDir::ScratchDir(const fs::path& under) : previous_(fs::current_path()) {
  std::string pattern = (under / "orvandel-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable buffer, which afterwards holds the
  // real name.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  fs::current_path(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The old directory is entered again before the scratch folder goes. Errors land in ec, as a
  // destructor must not throw.
  fs::current_path(previous_, ec);
  // Tests take write bits away; give them back so everything can go.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    // Rights are added while the iterator stands on a folder, before increment opens it. Links are
    // passed over because changing permissions through one would alter its target, perhaps outside
    // the scratch folder.
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string Fixture(const std::string& relative) {
  return ReadFile(fs::path(ORVANDEL_TEST_SOURCE_DIR) / relative);
}

int OpenDescriptorCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count - 1;  // the iterator's own descriptor
}

NoSpareDescriptors::NoSpareDescriptors() {
  // A new descriptor is the lowest free one; standard input may well be closed.
  const int lowestFree = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lowestFree < 0 || ::getrlimit(RLIMIT_NOFILE, &before_) != 0) return;
  ::close(lowestFree);
  // The limit is one above the highest number allowed. With 0, 1, 2 and 5 open, the lowest free is
  // 3, so a limit of 3 refuses every new descriptor while 5 stays usable. The hard limit is kept,
  // so the soft one can be raised again without root.
  rlimit room{static_cast<rlim_t>(lowestFree), before_.rlim_max};
  holds_ = ::setrlimit(RLIMIT_NOFILE, &room) == 0;
}

NoSpareDescriptors::~NoSpareDescriptors() {
  if (holds_) ::setrlimit(RLIMIT_NOFILE, &before_);
}

fs::path MemoryBacked() {
  return fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
}

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

namespace {

void Record(const fs::path& top, const fs::path& dir, std::map<std::string, std::string>& entries) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().lexically_relative(top).string();
    // The link itself is examined, not its target, so a link to a folder is recorded but not
    // entered and cannot lead the recursion in a circle.
    const auto status = entry.symlink_status();
    if (fs::is_symlink(status)) {
      entries[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (fs::is_regular_file(status)) {
      entries[name] = "file " + ReadFile(entry.path());
    } else {
      // A folder gets its own entry before its contents, so an empty one shows up in the snapshot
      // too.
      entries[name] = "kind " + std::to_string(static_cast<int>(status.type()));
      if (fs::is_directory(status)) Record(top, entry.path(), entries);
    }
  }
}

}  // namespace

std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> entries;
  Record(dir, dir, entries);
  return entries;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + '\n';
  return bytes;
}

std::string OnScratchCard(std::string text, const fs::path& top) {
  const std::pair<std::string, std::string> moves[] = {{"/mnt/sd/", (top / "sd").string() + "/"},
                                                       {"/usr/gp2x", (top / "gp2x").string()}};
  for (const auto& [from, to] : moves) {
    // The search goes on behind the inserted text, so a top that itself contains the pattern is
    // not replaced again without end. With top /tmp/t, "/mnt/sd/a" becomes "/tmp/t/sd/a", while
    // "/mnt/sdx" stays.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  return text;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty entry between two colons gives the bare program name, looked up in the current
    // directory as a shell would.
    if (::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Jump offsets count the instructions to skip, so they must be adjusted when one is added. A
// matching architecture skips the first "allow"; a matching call number falls through to the
// error, and any other number skips to the last "allow". The architecture comes first because the
// same number means different calls elsewhere. An installed filter cannot be removed, so call this
// within RunInChild.
bool RefuseSystemCall(long number, int error) {
#if defined(__x86_64__) || defined(__aarch64__)
#if defined(__x86_64__)
  constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#else
  constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#endif
  // Calls of another architecture's numbering pass untouched.
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(number), 0, 1),
      BPF_STMT(BPF_RET | BPF_K,
               SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(code)), code};
  // Without root a filter may only be installed once the process can gain no privileges.
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
  (void)number;
  (void)error;
  return false;
#endif
}

int RunInChild(const std::function<int()>& fn, bool unprivileged, unsigned watchdogSeconds) {
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // A pending alarm survives exec, so it also limits a program that fn turns the child into.
    if (watchdogSeconds > 0) ::alarm(watchdogSeconds);
    if (unprivileged && ::geteuid() == 0) {
      constexpr gid_t kNobody = 65534;
      // Groups go first and the user last, because without root the other two calls would be
      // refused.
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        ::_exit(125);
      }
    }
    // The child must not return or throw into its copy of the test run. An exception becomes 127,
    // and _exit skips exit handlers and the flushing of stdio buffers inherited from the parent.
    // Only the low eight bits arrive, so 256 would read as 0.
    int status = 126;
    try {
      status = fn();
    } catch (...) {
      status = 127;
    }
    ::_exit(status);
  }
  int status = 0;
  // A signal can interrupt the wait, which is then taken up again.
  while (::waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child killed by SIGKILL (9) gives 137, the same as one that exits with 137.
  return 128 + WTERMSIG(status);
}

int RunProgram(const std::vector<std::string>& argv, const fs::path& dir,
               const std::map<std::string, std::string>& env, const fs::path& log) {
  return RunInChild([&] {
    // Set in the child only, and before execvp, so a PATH given here also decides where the
    // program is found.
    for (const auto& [key, value] : env) ::setenv(key.c_str(), value.c_str(), 1);
    // Opened before the chdir, so a relative log path counts from the caller's directory, not from
    // dir.
    int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0 || ::chdir(dir.c_str()) != 0) return 126;
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    std::vector<char*> args;
    // The pointers borrow argv's strings, which live until exec replaces the process. execvp needs
    // the closing null, and argv must hold at least the program's name.
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    // Reached only if execvp fails, since on success it does not return.
    return 127;
  });
}

}  // namespace orvandel::test
