// The registry side of the IP address tool: its values under
// HKEY_LOCAL_MACHINE\Software\Korvane\<subkey>, the subkey Xelt_3rd unless named.
// The tool's whole result is the selection written by WriteSelection.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "korvane/platform/registry.h"

namespace korvane::tarnop {

inline constexpr std::string_view kProviderSubkey = "Xelt_3rd";

// Created when missing, opened for writing; none on failure.
std::optional<platform::RegKey> CreateSettingsKey(std::string_view subkey = kProviderSubkey);
// Opened for reading only; none when it cannot be opened.
std::optional<platform::RegKey> OpenSettingsKey(std::string_view subkey = kProviderSubkey);

// REG_SZ and REG_DWORD values; false when the key or the value could not be written.
bool WriteSettingString(std::string_view name, std::string_view text);
bool WriteSettingStringIn(std::string_view subkey, std::string_view name, std::string_view text);
bool WriteSettingDword(std::string_view name, std::uint32_t value);
// Up to 4 bytes of the value under Xelt_3rd into *value; when the key cannot be opened or
// the value not read, *value keeps what the caller put in it. Returns *value.
std::uint32_t ReadSettingDword(std::string_view name, std::uint32_t* value);

// "SelectedIP" (the address number) under Xelt_3rd and its text as "IP_ADDRESS" under
// Xelt_3rd, QVR and ZIV, in this order. A write that fails is skipped without a word: the
// others still run.
void WriteSelection(std::uint32_t address);

}  // namespace korvane::tarnop
