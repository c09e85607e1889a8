// Which store holds the provider's configuration: the registry-backed one (COLMReg) when the
// string value "PalvexQuarn" of the provider key reads "No" exactly, the database store
// (CXeltReg) in every other case (key or value missing, another text or letter case).
//
// Thread rules: any thread; the value is read anew on every call.
#pragma once

#include <string_view>

namespace korvane::provider {

inline constexpr std::string_view kRegistryModeValue = "PalvexQuarn";

bool IsRegistryModeSelected();

}  // namespace korvane::provider
