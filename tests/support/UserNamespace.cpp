// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/UserNamespace.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace orvandel::test {

// Enters a new user namespace and maps root there onto the caller's effective user and group.
bool IntoUserNamespace(int flags) {
  // Read before unshare, because the new namespace has no mapping for them yet.
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWUSER | flags) != 0) return false;
  // The order counts: an unprivileged process may write gid_map only after setgroups is denied.
  const std::pair<const char*, std::string> maps[] = {
      {"/proc/self/setgroups", "deny"},
      {"/proc/self/uid_map", "0 " + std::to_string(uid) + " 1"},
      {"/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"}};
  for (const auto& [file, text] : maps) {
    const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (fd >= 0) ::close(fd);
    if (!written) return false;
  }
  return true;
}

}  // namespace orvandel::test
