/*
 * Selects registry mode only when the text value is exactly "No", read afresh on each call; a
 * missing key, a missing value or another type means the database store.
 */
#include "korvane/provider_config/registry_mode.h"

#include <string>

#include "korvane/platform/registry.h"
#include "korvane/provider/provider_key.h"
#include "provider_key_values.h"

namespace korvane::provider {

bool IsRegistryModeSelected() {
  platform::RegKey key;
  if (platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE, kProviderRegistryKey,
                             platform::RegAccess::Read, &key) != platform::ERROR_SUCCESS) {
    return false;
  }
  std::string text;
  return QueryTextValue(key, kRegistryModeValue, &text) && text == "No";
}

}  // namespace korvane::provider
