// The event reports of the link layer and the link set-up, and their debug texts
// (debug_text.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "korvane/platform/event_log.h"
#include "korvane/platform/hresult.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/safe_format.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

inline constexpr std::uint16_t kErrorEvent = platform::EVENTLOG_ERROR_TYPE;
inline constexpr std::uint16_t kWarningEvent = platform::EVENTLOG_WARNING_TYPE;
inline constexpr std::uint16_t kInformationEvent = platform::EVENTLOG_INFORMATION_TYPE;

// An event of the provider's source with the switch as its 4 octets of raw data.
inline void SwitchEvent(std::uint16_t type, std::uint16_t category, tapi::DWORD eventId,
                        const std::string& text, tapi::DWORD dwSwitchID) {
  WriteEventLogDword(type, category, eventId, text.c_str(), dwSwitchID);
}

// An event of the provider's source without raw data, or with `size` octets of `data`.
inline void PlainEvent(std::uint16_t type, std::uint16_t category, tapi::DWORD eventId,
                       const std::string& text, tapi::DWORD size = 0, const void* data = nullptr) {
  WriteEventLog(nullptr, kEventSourceName, type, category, eventId, text.c_str(), size, data);
}

// The HRESULT as the formatter's DWORD.
inline tapi::DWORD Hex(platform::HRESULT value) { return static_cast<tapi::DWORD>(value); }

}  // namespace korvane::provider
