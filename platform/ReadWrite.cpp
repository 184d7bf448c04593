// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ReadWrite.h"

#include <unistd.h>

#include <cerrno>

namespace orvandel::platform {

// Loops over read and write until the whole run is moved, the end is met or a call fails;
// ReadAppend grows its string and lets ReadInto fill the new part. An interrupted call is
// repeated, and a short transfer goes on where it stopped.
ReadResult ReadInto(int fd, char* data, std::size_t size) {
  ReadResult result;
  while (result.bytes < size) {
    const ssize_t n = ::read(fd, data + result.bytes, size - result.bytes);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = errno;
      break;
    }
    if (n == 0) break;
    result.bytes += static_cast<std::size_t>(n);
  }
  return result;
}

int ReadAppend(int fd, std::string& bytes, std::size_t want) {
  if (bytes.size() >= want) return 0;
  const std::size_t had = bytes.size();
  bytes.resize(want);
  const ReadResult read = ReadInto(fd, bytes.data() + had, want - had);
  // Cuts the unfilled part off again, after a failed read too: with 10 bytes held, 100 wanted and
  // 30 read, 40 stay.
  bytes.resize(had + read.bytes);
  return read.error;
}

int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace orvandel::platform
