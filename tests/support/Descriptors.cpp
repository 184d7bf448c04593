// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace orvandel::test {

namespace fs = std::filesystem;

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
  rlimit room{static_cast<rlim_t>(lowestFree), before_.rlim_max};
  holds_ = ::setrlimit(RLIMIT_NOFILE, &room) == 0;
}

NoSpareDescriptors::~NoSpareDescriptors() {
  if (holds_) ::setrlimit(RLIMIT_NOFILE, &before_);
}

}  // namespace orvandel::test
