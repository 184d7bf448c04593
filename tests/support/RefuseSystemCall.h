// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace orvandel::test {

// Makes every later call of that system call in this process (and its children) fail with
// error, as a file system might answer it. False where the system cannot filter its calls.
bool RefuseSystemCall(long number, int error);

}  // namespace orvandel::test
