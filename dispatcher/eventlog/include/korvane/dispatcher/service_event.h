// The dispatcher's event log: every entry goes out under the source "QVRService" with one
// of six categories, an id of the message table (message_table.h) and one insertion
// string. The writer never throws and never stops its caller; an entry that cannot be
// written is dropped. Safe from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korvane::dispatcher {

inline constexpr std::string_view kServiceEventSource = "QVRService";

// Event categories of the source (1 to 6).
enum ServiceEventCategory : std::uint16_t {
  kCategoryService = 1,
  kCategoryActivity = 2,
  kCategoryPerformance = 3,
  kCategoryNeedAttention = 4,
  kCategoryLink = 5,
  kCategoryConfiguration = 6,
};

// Writes one entry with the text as its only insertion string under "QVRService".
// Type is EVENTLOG_SUCCESS, EVENTLOG_ERROR_TYPE, EVENTLOG_WARNING_TYPE or
// EVENTLOG_INFORMATION_TYPE. Returns 1 when the entry was written, else 0.
int LogServiceEvent(std::uint16_t type, std::uint16_t category, std::uint32_t id,
                    std::string_view text);

// The worker behind LogServiceEvent: opens the source on the server (null or empty: this
// machine), writes the entry with the strings and closes the source again. Returns 1 when
// the entry was written, 0 when the source could not be opened or the write failed.
int ReportEventWithUserSid(const char* server, std::string_view source, std::uint16_t type,
                           std::uint16_t category, std::uint32_t id,
                           std::span<const std::string> strings);

// Registers the event source: the key
// HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\<source> with
// EventMessageFile and CategoryMessageFile (REG_EXPAND_SZ) = the message file,
// CategoryCount (REG_DWORD) = 6 and TypesSupported (REG_DWORD). False when the registry
// could not be written.
bool RegisterEventLogSource(std::string_view source, std::string_view messageFile,
                            std::uint32_t typesSupported);

}  // namespace korvane::dispatcher
