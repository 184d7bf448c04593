// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

// Reading and writing whole runs of bytes, over interrupted and short transfers. ReadInto and
// WriteAll call nothing but read and write, so a process forked from one that runs threads may
// use them.
namespace orvandel::platform {

struct ReadResult {
  std::size_t bytes = 0;  // read into the buffer
  int error = 0;          // errno of the read that failed; 0 at the end or with the buffer full
};

// Reads until size bytes are in, the end is reached or a read fails (EAGAIN included).
ReadResult ReadInto(int fd, char* data, std::size_t size);
// Appends to bytes until it holds want bytes or the end is reached; 0, or the errno.
int ReadAppend(int fd, std::string& bytes, std::size_t want);
// Writes every byte, continuing short writes; 0, or the errno (EIO for a write of nothing).
int WriteAll(int fd, const char* data, std::size_t size);

}  // namespace orvandel::platform
