/*
 * Writes the registry key through which the Application log finds a source's message texts and
 * category names.
 */
#include <string>

#include "korvane/dispatcher/service_event.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/registry.h"

namespace korvane::dispatcher {

bool RegisterEventLogSource(std::string_view source, std::string_view messageFile,
                            std::uint32_t typesSupported) {
  using namespace korvane::platform;
  // A backslash would start another key level, so such a name is refused before anything is
  // created.
  if (source.empty() || source.find('\\') != std::string_view::npos) return false;
  RegKey key;
  const std::string path = std::string(kEventLogApplicationKey) + "\\" + std::string(source);
  if (RegKey::Create(HKEY_LOCAL_MACHINE, path, &key) != ERROR_SUCCESS) return false;
  // Has to equal the number of categories in ServiceMessageTable, numbered 1 to 6.
  constexpr std::uint32_t kCategoryCount = 6;
  return key.SetString("EventMessageFile", messageFile, REG_EXPAND_SZ) == ERROR_SUCCESS &&
         key.SetString("CategoryMessageFile", messageFile, REG_EXPAND_SZ) == ERROR_SUCCESS &&
         key.SetDword("CategoryCount", kCategoryCount) == ERROR_SUCCESS &&
         key.SetDword("TypesSupported", typesSupported) == ERROR_SUCCESS;
}

}  // namespace korvane::dispatcher
