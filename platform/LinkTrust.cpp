// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LinkTrust.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace orvandel::platform {

std::string UserName(uid_t uid) {
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf may give -1 for no fixed limit, so 1024 is then the first size.
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
  passwd entry{};
  passwd* found = nullptr;
  int err;
  // ERANGE means the buffer was too small: it doubles until it reaches 1 MiB, after which the
  // number is returned instead of a name.
  while ((err = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (err == 0 && found && found->pw_name && found->pw_name[0] != '\0') return found->pw_name;
  return std::to_string(uid);
}

}  // namespace orvandel::platform
