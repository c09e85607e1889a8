// The settings of the registry-backed store: each registry value with its type and member,
// in the order ReadRegistry reads them, and the order WriteRegistry writes them in.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "korvane/provider_config/xelt_reg.h"

namespace korvane::provider {

struct OlmSetting {
  // A DWORD value (into a signed or unsigned member), a REG_SZ text, or a text stored as
  // REG_BINARY bytes (the password).
  using Member =
      std::variant<std::int32_t CXeltReg::*, std::uint32_t CXeltReg::*, std::string CXeltReg::*>;
  std::string_view name;
  Member member;
  bool binary = false;
};

// From "Asnel2.LIB" to "NumStations".
std::span<const OlmSetting> OlmSettingsInReadOrder();
// The values WriteRegistry writes, in its order (the two library versions are read only).
std::span<const std::string_view> OlmSettingNamesInWriteOrder();
const OlmSetting* FindOlmSetting(std::string_view name);

}  // namespace korvane::provider
