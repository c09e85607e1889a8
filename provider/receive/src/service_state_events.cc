// A monitored device out of service and back in service. In establish mode 2 the line stays
// open and connected for TAPI and its phone is suspended; in the other modes the line and
// the phone are reported disconnected and connected.
#include <string>

#include "call_event_steps.h"
#include "device_event_steps.h"
#include "korvane/platform/event_log.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link_setup/link_establishment.h"
#include "korvane/provider_receive/device_event_handlers.h"
#include "korvane/provider_requests/device_requests.h"

namespace korvane::provider {

using namespace CSTA3V6;

namespace {

constexpr std::uint16_t kStatusCategory = 5;

// The status queries of a device back in service, in the order sent: each while its
// answer is missing and TAPI asked for what it reports.
struct StatusQuery {
  // The phone may be null when a line row is tested, so the line tests leave it alone. The phone
  // tests dereference it and may run only after a null check.
  bool (*due)(const LINE_STRUCTURE& line, const PHONE_STRUCTURE* phone);
  DWORD (*send)(const char* device, DWORD dwSwitchID);
  LONG operation;
  DWORD requestedFeature;
};

// Two rows share this test, so both the device information and the snapshot are asked for again
// until the one flag is set.
bool InitialLineQueryMissing(const LINE_STRUCTURE& line, const PHONE_STRUCTURE*) {
  return line.bInitialQueryDone == 0;
}
// One flag covers both do-not-disturb and forwarding: while it is 0 and the forward state is
// wanted, both queries go out.
bool ForwardingQueryMissing(const LINE_STRUCTURE& line, const PHONE_STRUCTURE*) {
  return line.bForwardingQueryCompleted == 0 &&
         (line.dwAddressStates & tapi::LINEADDRESSSTATE_FORWARD) != 0;
}
// Interest in either of the two message-waiting states is enough.
bool MessageWaitingQueryMissing(const LINE_STRUCTURE& line, const PHONE_STRUCTURE*) {
  return line.bMessageWaitingQueryCompleted == 0 &&
         (line.dwLineStates & (tapi::LINEDEVSTATE_MSGWAITON | tapi::LINEDEVSTATE_MSGWAITOFF)) != 0;
}

constexpr StatusQuery kLineQueries[] = {
    {&InitialLineQueryMissing, &C3_Send_CSTA_getPhysicalDeviceInformation, 202, 0},
    {&InitialLineQueryMissing, &C3_Send_CSTA_Snapshot_device, 74, 0x100},
    {&ForwardingQueryMissing, &C3_Send_CSTA_getDoNotDisturb, 308, 0},
    {&ForwardingQueryMissing, &C3_Send_CSTA_getForwarding, 309, 0},
    {&MessageWaitingQueryMissing, &C3_Send_CSTA_getMessageWaitingIndicator, 267, 0},
};

// One common bit suffices: for 0xA00, a phone asking for 0x200 or for 0x800 qualifies, one asking
// only for 0x400 does not.
template <DWORD States>
bool PhoneAsksFor(const LINE_STRUCTURE&, const PHONE_STRUCTURE* phone) {
  return (phone->dwPhoneStates & States) != 0;
}
bool PhoneAsksForButtons(const LINE_STRUCTURE&, const PHONE_STRUCTURE* phone) {
  return phone->dwButtonModes != 0;
}

// The masks overlap on purpose of no single row: a phone asking only for 0x200 gets 264 and 269,
// and one asking only for 0x1000 gets 271 and 269.
constexpr StatusQuery kPhoneQueries[] = {
    {&PhoneAsksFor<0xA00>, &C3_Send_CSTA_getHookswitchStatus, 264, 0},
    {&PhoneAsksFor<0x9000>, &C3_Send_CSTA_getSpeakerMute, 271, 0},
    {&PhoneAsksFor<0x2DA00>, &C3_Send_CSTA_getMicrophoneMute, 269, 0},
    {&PhoneAsksFor<0x12400>, &C3_Send_CSTA_getSpeakerVolume, 272, 0},
    {&PhoneAsksForButtons, &C3_Send_CSTA_getButtonInformation_allButtons, 262, 0},
};

bool LinesStayOpen() {
  return Core().XeltCfg.dwEstablishCSTAMode == ESTABLISHCSTAMODE_LINE_LINEDEVSTATE;
}

// Fixes the family to the maintenance events, so that a handler names only the event it wants.
// Both handlers take a null events member as nothing to do and must test it before they use the
// line.
template <typename Family>
DeviceEvent<Family> MaintenanceEventOf(const codec::CSTAMsg& message, DWORD dwSwitchID,
                                       std::int32_t which) {
  return DeviceEventOf(message, dwSwitchID, &EventSpecificInfo::deviceMaintenanceEvents,
                       EventSpecificInfo::deviceMaintenanceEventsCid, which);
}

// For a device 4711 the text reads "4711" in C3_OnROSE_invoke_OutOfService_Event; the switch id
// travels beside it as the event's data.
void WriteStateEvent(std::uint16_t type, DWORD eventId, const char* handler, DWORD iLine,
                     DWORD dwSwitchID) {
  const std::string device(LineDevice(iLine));
  const std::string text = FormatText("\"%s\" in %s", device.c_str(), handler);
  WriteEventLogDword(type, kStatusCategory, eventId, text.c_str(), dwSwitchID);
}

// Line queries are judged one by one by their own completion flags, whereas a single flag on the
// phone decides about its whole table.
void SendBackInServiceQueries(const DeviceEvent<DeviceMaintenanceEvents1>& event,
                              DWORD dwSwitchID) {
  for (const StatusQuery& query : kLineQueries) {
    if (!query.due(*event.line, event.phone)) continue;
    SendStatusQuery(query.send, query.operation, event.iLine, dwSwitchID, query.requestedFeature,
                    kLineRequest);
  }
  // This return also protects the loop below, whose tests dereference the phone.
  if (event.phone == nullptr || event.phone->bInitialQueryDone != 0) return;
  for (const StatusQuery& query : kPhoneQueries) {
    if (!query.due(*event.line, event.phone)) continue;
    // Called only once a query is due, so a phone from which nothing is wanted is not suspended
    // here.
    SuspendPhoneForQueries(*event.phone);
    SendStatusQuery(query.send, query.operation, event.iLine, dwSwitchID, query.requestedFeature,
                    kPhoneRequest);
  }
}

void ReportBackInService(const DeviceEvent<DeviceMaintenanceEvents1>& event, DWORD dwSwitchID) {
  const std::string device(LineDevice(event.iLine));
  const DWORD deviceId = Core().LineDeviceID[event.iLine];
  DebugText(
      "\n\nXelt_3rd.TSP: INFO, C3_OnROSE_invoke_BackInService_Event, In-Service of DeviceID = "
      "\"%s\", dwDevice = %08lxH (%ld) \n\n",
      device.c_str(), deviceId, static_cast<int>(deviceId));
  WriteStateEvent(platform::EVENTLOG_INFORMATION_TYPE, 4049, "C3_OnROSE_invoke_BackInService_Event",
                  event.iLine, dwSwitchID);
}

}  // namespace

// The line is marked out of service before the event is raised, so the flag is already 0 when the
// application hears of it. The log entries are written in every mode; only the steps after them
// depend on the mode.
void C3_OnROSE_invoke_OutOfService_Event(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const auto event = MaintenanceEventOf<DeviceMaintenanceEvents1>(
      message, dwSwitchID, DeviceMaintenanceEvents1::outOfServiceCid);
  if (event.events == nullptr) return;
  LINE_STRUCTURE& line = *event.line;
  line.bInService = 0;
  RaiseLineEvent(line, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_OUTOFSERVICE);
  const std::string device(LineDevice(event.iLine));
  const DWORD deviceId = Core().LineDeviceID[event.iLine];
  DebugText(
      "\n\nXelt_3rd.TSP: WARNING, C3_OnROSE_invoke_OutOfService_Event, Out-Of-Service of "
      "DeviceID = \"%s\", dwDevice = %08lxH (%ld) \n\n",
      device.c_str(), deviceId, static_cast<int>(deviceId));
  WriteStateEvent(platform::EVENTLOG_WARNING_TYPE, 2019, "C3_OnROSE_invoke_OutOfService_Event",
                  event.iLine, dwSwitchID);
  if (LinesStayOpen()) {
    if (event.phone != nullptr) SuspendPhoneForQueries(*event.phone);
    return;
  }
  RaiseLineEvent(line, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_DISCONNECTED);
  if (event.phone != nullptr) {
    // Clears the whole flag word, not just the connected bit. The return to service then sets
    // PHONESTATUSFLAGS_CONNECTED alone, so no other flag outlives the outage.
    event.phone->dwStatusFlags = 0;
    RaisePhoneEvent(*event.phone, tapi::PHONE_STATE, tapi::PHONESTATE_DISCONNECTED);
  }
}

// Outside establish mode 2 every such message raises the connected and in-service events, even for
// a line already in service, and sends no queries. In mode 2 the line events go out only when
// bInService changes from 0 to 1.
void C3_OnROSE_invoke_BackInService_Event(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  const auto event = MaintenanceEventOf<DeviceMaintenanceEvents1>(
      message, dwSwitchID, DeviceMaintenanceEvents1::backInServiceCid);
  if (event.events == nullptr) return;
  LINE_STRUCTURE& line = *event.line;
  if (!LinesStayOpen()) {
    line.bInService = 1;
    RaiseLineEvent(line, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_CONNECTED);
    RaiseLineEvent(line, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_INSERVICE);
    ReportBackInService(event, dwSwitchID);
    if (event.phone != nullptr) {
      event.phone->dwStatusFlags = tapi::PHONESTATUSFLAGS_CONNECTED;
      RaisePhoneEvent(*event.phone, tapi::PHONE_STATE, tapi::PHONESTATE_CONNECTED);
    }
    return;
  }
  // A repeated back-in-service only repeats the queries still unanswered.
  if (line.bInService == 0) {
    line.bInService = 1;
    RaiseLineEvent(line, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_INSERVICE);
    ReportBackInService(event, dwSwitchID);
    // For LINE_ADDRESSSTATE the first parameter is the address, here 0, and the second the state
    // that changed.
    RaiseLineEvent(line, tapi::LINE_ADDRESSSTATE, 0, tapi::LINEADDRESSSTATE_INUSEONE);
  }
  SendBackInServiceQueries(event, dwSwitchID);
}

}  // namespace korvane::provider
