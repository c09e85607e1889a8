// The provider's registry key as the user-interface tests set it up and read it back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "korvane/platform/registry.h"

namespace korvane::testing {

inline constexpr const char* kProviderKeyPath = "Software\\Korvane\\Xelt_3rd";

inline platform::RegKey ProviderKey() {
  platform::RegKey key;
  EXPECT_EQ(platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, kProviderKeyPath, &key),
            platform::ERROR_SUCCESS);
  return key;
}

inline void SetProviderText(std::string_view name, std::string_view text) {
  EXPECT_EQ(ProviderKey().SetString(name, text), platform::ERROR_SUCCESS) << name;
}

inline void SetProviderDword(std::string_view name, std::uint32_t value) {
  EXPECT_EQ(ProviderKey().SetDword(name, value), platform::ERROR_SUCCESS) << name;
}

inline void SelectRegistryMode() { SetProviderText("PalvexQuarn", "No"); }

// A REG_DWORD of the key; `missing` when there is none.
inline std::uint32_t ProviderDword(std::string_view name, std::uint32_t missing = 0xDEADBEEF) {
  std::uint32_t value = missing;
  ProviderKey().QueryDword(name, &value);
  return value;
}

// A REG_SZ of the key; "<missing>" when there is none.
inline std::string ProviderText(std::string_view name) {
  std::string value;
  if (ProviderKey().QueryString(name, &value) != platform::ERROR_SUCCESS) return "<missing>";
  return value;
}

// Registry station n ("StationID%05d" ...).
inline void SetRegistryStation(int n, std::string_view id, std::string_view name,
                               std::uint32_t flag = 0) {
  char suffix[8];
  std::snprintf(suffix, sizeof suffix, "%05d", n);
  SetProviderText(std::string("StationID") + suffix, id);
  SetProviderText(std::string("StationName") + suffix, name);
  SetProviderDword(std::string("StationFlag") + suffix, flag);
}

}  // namespace korvane::testing
