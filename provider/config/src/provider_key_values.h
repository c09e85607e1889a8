// Typed values of the provider key. A value counts only with its type: a DWORD is a 4-byte
// REG_DWORD, a text a REG_SZ, a password REG_BINARY; anything else reads as missing. Texts
// read as a 261-byte zero-filled buffer would: up to their first zero, at most 260
// characters. Texts are written without a terminating zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "korvane/platform/registry.h"

namespace korvane::provider {

inline constexpr std::size_t kMaxRegistryText = 260;

bool QueryDwordValue(const platform::RegKey& key, std::string_view name, std::uint32_t* value);
bool QueryTextValue(const platform::RegKey& key, std::string_view name, std::string* text);
bool QueryBinaryTextValue(const platform::RegKey& key, std::string_view name, std::string* text);

platform::LSTATUS SetTextValue(const platform::RegKey& key, std::string_view name,
                               std::string_view text);
platform::LSTATUS SetBinaryTextValue(const platform::RegKey& key, std::string_view name,
                                     std::string_view text);

// The provider key for writing, else for reading; none when neither opens.
std::optional<platform::RegKey> OpenProviderKeyForStation();

}  // namespace korvane::provider
