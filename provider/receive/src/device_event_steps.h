// What the device event handlers share: the event inside a report with the report's line
// and the station's phone, the line and phone events, and the status queries they send.
//
// Thread rules: under the provider lock.
#pragma once

#include "korvane/codec.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider_receive/event_steps.h"

namespace korvane::provider {

// The event `which` of family `family` of a report, with the report's open line and the
// station's phone (null when not open); a null event when the report is of another event
// or no open line's monitor named it.
template <typename Family>
struct DeviceEvent {
  const Family* events = nullptr;
  DWORD iLine = kNoStation;
  LINE_STRUCTURE* line = nullptr;
  PHONE_STRUCTURE* phone = nullptr;
};

template <typename Family>
DeviceEvent<Family> DeviceEventOf(const codec::CSTAMsg& message, DWORD dwSwitchID,
                                  Family* CSTA3V6::EventSpecificInfo::*member, std::int32_t family,
                                  std::int32_t which) {
  const CSTA3V6::CSTAEventReportArgument* report = EventReportOf(message);
  if (report == nullptr || report->eventSpecificInfo == nullptr) return {};
  const CSTA3V6::EventSpecificInfo& info = *report->eventSpecificInfo;
  const Family* events = info.*member;
  if (static_cast<std::int32_t>(info.choiceId) != family || events == nullptr ||
      static_cast<std::int32_t>(events->choiceId) != which) {
    return {};
  }
  const DWORD iLine = FindEventLine(report->crossRefIdentifier, dwSwitchID);
  if (iLine == kNoStation) return {};
  return {events, iLine, Core().LineTable[iLine].get(), Core().PhoneTable[iLine].get()};
}

void RaiseLineEvent(LINE_STRUCTURE& line, DWORD message, DWORD param1, DWORD param2 = 0);
void RaisePhoneEvent(PHONE_STRUCTURE& phone, DWORD message, DWORD param1, DWORD param2 = 0,
                     DWORD param3 = 0);

// Sends one status query for the line's station number on the switch and records it as the
// provider's own request of the station (request id 0); nothing is recorded when the query
// was not sent.
void SendStatusQuery(DWORD (*send)(const char* device, DWORD dwSwitchID), LONG operation,
                     DWORD iLine, DWORD dwSwitchID, DWORD requestedFeature, DWORD dwFlag);

}  // namespace korvane::provider

namespace korvane::provider {

// PHONESTATE_SUSPEND once while the phone's status queries run: bInitialQueryDone cleared,
// PHONESTATUSFLAGS_SUSPENDED set; an already suspended phone is left alone.
void SuspendPhoneForQueries(PHONE_STRUCTURE& phone);

}  // namespace korvane::provider
