// The provider's reports to the event log, under its own source "Xelt_3rd.TSP": one insertion
// string, a category, an id of the provider's message table (1001..1041 errors, 2001..2019
// warnings, 4000..4049 information) and optional raw data, usually the 4-byte switch id.
// The provider's configuration UI writes its reports under the same source with the same
// writer.
//
// Thread rules: every function may run on any thread and keeps no state between calls.
#pragma once

#include <cstdint>
#include <string_view>

#include "korvane/platform/event_log.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

inline constexpr std::string_view kEventSourceName = "Xelt_3rd.TSP";
inline constexpr tapi::DWORD kEventCategoryCount = 29;
inline constexpr tapi::DWORD kEventTypesSupported = 7;  // error, warning, information

// Reports one event: the source opened for this event only, the text as the one insertion
// string (null = empty), rawDataSize octets of rawData (none for size 0 or no pointer). The
// user is the process's own, which the system log records with every entry. Failures are
// silent: the caller is never told.
void WriteEventLog(const char* server, std::string_view source, std::uint16_t type,
                   std::uint16_t category, tapi::DWORD eventId, const char* text,
                   tapi::DWORD rawDataSize, const void* rawData);

// Shorthand for the provider's own source on the local machine, with the switch id (or any
// 32-bit value) as the 4 octets of raw data.
void WriteEventLogDword(std::uint16_t type, std::uint16_t category, tapi::DWORD eventId,
                        const char* text, tapi::DWORD value);

// Creates or opens HKEY_LOCAL_MACHINE\<kEventLogApplicationKey>\<source> and writes, in this
// order, "EventMessageFile" (REG_EXPAND_SZ, the message file path), "CategoryCount"
// (REG_DWORD 29), "CategoryMessageFile" (the same path) and "TypesSupported" (REG_DWORD,
// typesSupported). FALSE as soon as one write
// fails, leaving the values written so far; FALSE for an empty source.
tapi::BOOL AddEventSource(std::string_view source, std::string_view messageFile,
                          tapi::DWORD typesSupported);

// Deletes the source's key; FALSE when the Application key cannot be opened for writing or
// the source is empty, TRUE otherwise (whether the key existed or not).
tapi::BOOL RemoveEventSource(std::string_view source);

// The message table of the source: category names and message texts by id.
const platform::MessageTable& ProviderMessageTable();

}  // namespace korvane::provider
