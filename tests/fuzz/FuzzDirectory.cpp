// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into each fuzz target: before the first input, a directory of the target's own in
// memory-backed storage becomes current; it is removed at exit.
#include "support/ScratchDir.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static orvandel::test::ScratchDir dir(orvandel::test::MemoryBacked());
  return 0;
}
