// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>

namespace orvandel {

// A try that cannot start as asked, in one message; nothing was written.
class TryRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A try could not be set going: the system refused a folder, a pipe or a process.
class TryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace orvandel
