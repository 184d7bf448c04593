// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace orvandel::test {

// Moves this process into a new user namespace (and the namespaces flags add), where its own
// user and group, the only ones mapped, are root; false where the system allows none. Anyone
// else's files there belong to a user it cannot even name.
bool IntoUserNamespace(int flags = 0);

}  // namespace orvandel::test
