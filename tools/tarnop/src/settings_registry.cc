/*
 * Keeps the tool's settings as registry values, with each read or write opening its key anew.
 * Writes go through CreateSettingsKey and so make a missing key, while reads go through
 * OpenSettingsKey and do not. A failure comes back as an empty optional or false, which
 * WriteSelection ignores.
 */
#include "korvane/tarnop/settings_registry.h"

#include <string>

#include "korvane/tarnop/ip_address.h"

namespace korvane::tarnop {
namespace {

std::string KeyPath(std::string_view subkey) { return "Software\\Korvane\\" + std::string(subkey); }

}  // namespace

std::optional<platform::RegKey> CreateSettingsKey(std::string_view subkey) {
  platform::RegKey key;
  if (platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, KeyPath(subkey), &key) !=
      platform::ERROR_SUCCESS) {
    return std::nullopt;
  }
  return key;
}

std::optional<platform::RegKey> OpenSettingsKey(std::string_view subkey) {
  platform::RegKey key;
  if (platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE, KeyPath(subkey),
                             platform::RegAccess::Read, &key) != platform::ERROR_SUCCESS) {
    return std::nullopt;
  }
  return key;
}

bool WriteSettingStringIn(std::string_view subkey, std::string_view name, std::string_view text) {
  const std::optional<platform::RegKey> key = CreateSettingsKey(subkey);
  // The key is tested first, since an empty optional must not be dereferenced.
  return key && key->SetString(name, text) == platform::ERROR_SUCCESS;
}

bool WriteSettingString(std::string_view name, std::string_view text) {
  return WriteSettingStringIn(kProviderSubkey, name, text);
}

bool WriteSettingDword(std::string_view name, std::uint32_t value) {
  const std::optional<platform::RegKey> key = CreateSettingsKey();
  return key && key->SetDword(name, value) == platform::ERROR_SUCCESS;
}

std::uint32_t ReadSettingDword(std::string_view name, std::uint32_t* value) {
  const std::optional<platform::RegKey> key = OpenSettingsKey();
  // The query fills a copy that starts from the caller's preset; *value changes only after
  // success. The pointer must not be null, as it is read before anything else.
  std::uint32_t read = *value;
  if (key && key->QueryDword(name, &read) == platform::ERROR_SUCCESS) *value = read;
  return *value;
}

void WriteSelection(std::uint32_t address) {
  WriteSettingDword("SelectedIP", address);
  const std::string text = IpNumberToString(address);
  WriteSettingString("IP_ADDRESS", text);
  WriteSettingStringIn("QVR", "IP_ADDRESS", text);
  WriteSettingStringIn("ZIV", "IP_ADDRESS", text);
}

}  // namespace korvane::tarnop
