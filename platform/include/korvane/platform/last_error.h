// The calling thread's last-error value: operations that return a plain
// success flag leave the reason here (a Windows error number or an HRESULT).
// Thread-local; each thread sees only its own value.
#pragma once

#include <cstdint>

namespace korvane::platform {

std::uint32_t GetLastError();
void SetLastError(std::uint32_t error);

}  // namespace korvane::platform
