// The HRESULT type as the link server uses it.
#pragma once

#include <cstdint>

namespace korvane::link {

using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;

}  // namespace korvane::link
