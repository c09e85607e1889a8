/*
 * Reads and writes the provider key's values with their registry type checked. Each query first
 * goes through one typed lookup and then decodes the raw bytes, so a value of the wrong type is
 * handled like a missing one. A failed query leaves the caller's output untouched, which lets
 * callers set a default beforehand. The opener at the end supplies the key that the station
 * functions pass to these helpers.
 */
#include "provider_key_values.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "korvane/provider/provider_key.h"

namespace korvane::provider {
namespace {

bool QueryTyped(const platform::RegKey& key, std::string_view name, platform::RegType type,
                platform::RegValue* value) {
  return key.QueryValue(name, value) == platform::ERROR_SUCCESS && value->type == type;
}

// The search for the zero stops at the limit, so the end iterator is right with or without one:
// the bytes 'A', 'B', 0, 'C' give "AB", and 300 bytes without a zero give the first 260.
std::string TextOf(const std::vector<std::uint8_t>& data) {
  const std::size_t limit = std::min(data.size(), kMaxRegistryText);
  const auto end = std::find(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(limit), 0);
  return std::string(data.begin(), end);
}

std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

bool QueryDwordValue(const platform::RegKey& key, std::string_view name, std::uint32_t* value) {
  platform::RegValue stored;
  // The size test must come before the memcpy, which reads four bytes whatever the stored length
  // is.
  if (!QueryTyped(key, name, platform::REG_DWORD, &stored) || stored.data.size() != 4) {
    return false;
  }
  std::memcpy(value, stored.data.data(), 4);
  return true;
}

bool QueryTextValue(const platform::RegKey& key, std::string_view name, std::string* text) {
  platform::RegValue stored;
  if (!QueryTyped(key, name, platform::REG_SZ, &stored)) return false;
  *text = TextOf(stored.data);
  return true;
}

bool QueryBinaryTextValue(const platform::RegKey& key, std::string_view name, std::string* text) {
  platform::RegValue stored;
  if (!QueryTyped(key, name, platform::REG_BINARY, &stored)) return false;
  *text = TextOf(stored.data);
  return true;
}

platform::LSTATUS SetTextValue(const platform::RegKey& key, std::string_view name,
                               std::string_view text) {
  return key.SetValue(name, platform::REG_SZ, BytesOf(text));
}

platform::LSTATUS SetBinaryTextValue(const platform::RegKey& key, std::string_view name,
                                     std::string_view text) {
  return key.SetValue(name, platform::REG_BINARY, BytesOf(text));
}

std::optional<platform::RegKey> OpenProviderKeyForStation() {
  platform::RegKey key;
  // Create comes first because it gives a key for writing; the read-only open is the fallback,
  // with which queries still work. Callers that write must therefore check the status of the write
  // itself.
  if (platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, kProviderRegistryKey, &key) ==
          platform::ERROR_SUCCESS ||
      platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE, kProviderRegistryKey,
                             platform::RegAccess::Read, &key) == platform::ERROR_SUCCESS) {
    return key;
  }
  return std::nullopt;
}

}  // namespace korvane::provider
