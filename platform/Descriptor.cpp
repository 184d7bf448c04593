// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace orvandel::platform {

int Descriptor::Close() {
  if (fd_ < 0) return 0;
  const int fd = Release();
  // After EINTR the descriptor is already released on Linux: retrying could close another one.
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

}  // namespace orvandel::platform
