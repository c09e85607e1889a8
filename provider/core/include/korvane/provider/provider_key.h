// The provider's registry key under HKEY_LOCAL_MACHINE, and the values of it that more than
// one part of the provider reads.
#pragma once

#include <string_view>

namespace korvane::provider {

inline constexpr std::string_view kProviderRegistryKey = "Software\\Korvane\\Xelt_3rd";
// REG_SZ: an absolute directory where the optional extension and trace libraries may lie.
inline constexpr std::string_view kExtensionDirectoryValue = "ExtensionDirectory";

}  // namespace korvane::provider
