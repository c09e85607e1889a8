// File modes do not bind root: a check that needs a store the user cannot write runs in a
// child process as an unprivileged user who owns the test's root.
#pragma once

#include <functional>

namespace korvane::testing {

// The exit code of a child process that, when the test runs as root, hands the test's root
// to the user nobody and becomes that user, then returns check(). 77 when that user cannot
// reach the root (skip the test), 78 when the user could not be changed.
int RunAsOwnerOfTheRoot(const std::function<int()>& check);

inline constexpr int kCannotReachRoot = 77;

}  // namespace korvane::testing
