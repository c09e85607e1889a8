/*
 * Writes provider events to the event log and adds or removes the registry entries of an event
 * source. Each write makes sure the message table is registered, opens the source and reports one
 * string with optional raw data. WriteEventLogDword is the short form for the provider's own
 * source and a single value.
 */
#include "korvane/provider/event_log.h"

#include <mutex>
#include <string>

#include "korvane/platform/registry.h"

namespace korvane::provider {
namespace {

// The table is registered on first use, so that every writer (the provider, its UI) shows
// the texts without a start-up step of its own.
void RegisterTableOnce() {
  static std::once_flag once;
  // Threads that write their first event together wait here until the one registration is done.
  std::call_once(once,
                 [] { platform::RegisterMessageTable(kEventSourceName, ProviderMessageTable()); });
}

std::string SourceKey(std::string_view source) {
  std::string key(platform::kEventLogApplicationKey);
  key += '\\';
  key += source;
  return key;
}

}  // namespace

void WriteEventLog(const char* server, std::string_view source, std::uint16_t type,
                   std::uint16_t category, tapi::DWORD eventId, const char* text,
                   tapi::DWORD rawDataSize, const void* rawData) {
  RegisterTableOnce();
  platform::EventSource eventSource;
  // If the source cannot be opened, the event is dropped and the caller is not told.
  if (!eventSource.Open(server, source)) return;
  // One string is passed even for a null text, so the message's insert is filled with an empty
  // one.
  const std::string strings[] = {text != nullptr ? text : ""};
  std::span<const std::uint8_t> data;
  if (rawDataSize != 0 && rawData != nullptr) {
    data = {static_cast<const std::uint8_t*>(rawData), rawDataSize};
  }
  eventSource.Report(type, category, eventId, strings, data);
}

void WriteEventLogDword(std::uint16_t type, std::uint16_t category, tapi::DWORD eventId,
                        const char* text, tapi::DWORD value) {
  // The value is passed by address, so its four octets appear in the machine's byte order.
  WriteEventLog(nullptr, kEventSourceName, type, category, eventId, text, sizeof value, &value);
}

tapi::BOOL AddEventSource(std::string_view source, std::string_view messageFile,
                          tapi::DWORD typesSupported) {
  // An empty name would give a key path ending in the separator, with no source of its own.
  if (source.empty()) return 0;
  platform::RegKey key;
  if (platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, SourceKey(source), &key) !=
      platform::ERROR_SUCCESS) {
    return 0;
  }
  // The chain stops at the first failure and returns 0; values written before it stay in the
  // registry.
  const bool written =
      key.SetString("EventMessageFile", messageFile, platform::REG_EXPAND_SZ) ==
          platform::ERROR_SUCCESS &&
      key.SetDword("CategoryCount", kEventCategoryCount) == platform::ERROR_SUCCESS &&
      key.SetString("CategoryMessageFile", messageFile, platform::REG_EXPAND_SZ) ==
          platform::ERROR_SUCCESS &&
      key.SetDword("TypesSupported", typesSupported) == platform::ERROR_SUCCESS;
  return written ? 1 : 0;
}

tapi::BOOL RemoveEventSource(std::string_view source) {
  if (source.empty()) return 0;
  platform::RegKey application;
  if (platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE, platform::kEventLogApplicationKey,
                             platform::RegAccess::Write, &application) != platform::ERROR_SUCCESS) {
    return 0;
  }
  application.DeleteTree(source);
  // Reports that the Application key could be opened; the outcome of the delete is not part of the
  // result.
  return 1;
}

}  // namespace korvane::provider
