// The provider's TAPI device-specific extensions: the extension versions it negotiates and
// the extension identifier it reports to TAPI. Its configuration UI shows the same values,
// so both take them from here.
#pragma once

#include <array>
#include <cstdint>

namespace korvane::provider {

inline constexpr std::array<std::uint32_t, 4> kExtensionVersions = {0x00018000, 0x00020000,
                                                                    0x00030000, 0x00040000};
// LINEEXTENSIONID / PHONEEXTENSIONID dwExtensionID0 .. 3.
inline constexpr std::array<std::uint32_t, 4> kExtensionId = {0x3AB39627, 0x9FA111D3, 0xBD250050,
                                                              0x046786EB};

}  // namespace korvane::provider
