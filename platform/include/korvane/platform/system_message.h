// The system's message texts of Windows error numbers, and the number that stands for an
// errno value, for programs that report a failure the way the system words it.
//
// Plain functions over constant tables; safe from any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvane::platform {

// The English message text of the error number, as the system words it without inserts
// ("%1" stays as it is) and without the line break that ends it; empty for a number the
// table does not hold.
std::string_view SystemMessageText(std::uint32_t error);

// The Windows error number that an errno value stands for: ENOENT is 2, EACCES 5, ...;
// 0 for 0, and ERROR_GEN_FAILURE (31) for a value without a closer match.
std::uint32_t WindowsErrorFromErrno(int error);

}  // namespace korvane::platform
