// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/resource.h>

namespace orvandel::test {

int OpenDescriptorCount();

// While it lives, the process can open no descriptor beyond those open now.
class NoSpareDescriptors {
 public:
  NoSpareDescriptors();
  ~NoSpareDescriptors();
  NoSpareDescriptors(const NoSpareDescriptors&) = delete;
  NoSpareDescriptors& operator=(const NoSpareDescriptors&) = delete;

  bool Holds() const { return holds_; }

 private:
  rlimit before_{};
  bool holds_ = false;
};

}  // namespace orvandel::test
