// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace orvandel::platform {

// Whether user may follow a symbolic link, by the rule the kernel's protected_symlinks applies
// in shared folders, here in every folder: the link is the user's or root's, or lies in a folder
// that only the user or root can write. Anyone else's link may lead where that user chose.
constexpr bool MayFollowLink(const struct stat& link, const struct stat& folder, uid_t user) {
  const auto trusted = [user](uid_t owner) { return owner == user || owner == 0; };
  return trusted(link.st_uid) || (trusted(folder.st_uid) && (folder.st_mode & 022) == 0);
}

// A user's name from the user database, or the number where it has none.
std::string UserName(uid_t uid);

}  // namespace orvandel::platform
