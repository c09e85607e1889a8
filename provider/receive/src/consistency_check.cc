// The consistency check, phase by phase.
#include "korvane/provider_receive/consistency_check.h"

#include <string.h>

#include <mutex>
#include <string>
#include <vector>

#include "korvane/platform/clock.h"
#include "korvane/provider/call_data_list.h"
#include "korvane/provider/call_slot_dump.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config/config_client_state.h"
#include "korvane/provider_config/config_notification_client.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/link_text.h"
#include "korvane/provider_link/queue_status.h"
#include "korvane/provider_link_setup/link_establishment.h"
#include "korvane/provider_requests/device_requests.h"
#include "slot_checks.h"

namespace korvane::provider {
namespace {

constexpr std::uint16_t kQueueCategory = 6;
constexpr std::uint16_t kServiceCategory = 5;

// The mode decides how an outage is told: with it, disconnect states and close messages are
// withheld and the device stays open; in the other modes both are sent.
bool LinesStayOpen() {
  return Core().XeltCfg.dwEstablishCSTAMode == ESTABLISHCSTAMODE_LINE_LINEDEVSTATE;
}

// Seconds are widened to 64 bits before the multiplication, because a 32-bit product would wrap
// above 4294967 seconds. A setting of 30 gives 30000 ms.
std::uint64_t InvokeTimeOutMs() { return std::uint64_t{Core().XeltCfg.dwMaxInvokeTimeOut} * 1000; }

// ---- phase 1: a full queue on any switch skips the whole run

bool QueueTooFull() {
  const DWORD switches = ExistingSwitchCount();
  for (DWORD s = 0; s < switches; ++s) {
    const DWORD percentage = GetQueueCurrentStatusPercentage(s);
    const DWORD limit = Core().XeltCfg.dwAsn1QueueMaxGarbagePercentage;
    // Reaching the limit already counts as full: with a limit of 80, 79 passes and 80 skips the
    // run.
    if (percentage < limit) continue;
    const char* format =
        "GarbageCollection, dwSwitchID = %08lxH (%ld), QueueCurrentStatusPercentage = %lu >= "
        "%lu, skipping GarbageCollection ";
    DebugText((std::string("\n\nXelt_3rd.TSP: ") + format + "\n\n").c_str(), s, s, percentage,
              limit);
    PlainEvent(kWarningEvent, kQueueCategory, 2017, FormatText(format, s, s, percentage, limit));
    // The first full queue settles the matter, so switches after it are neither read nor reported.
    return true;
  }
  return false;
}

// ---- phase 2: call data records unused since the previous run go

void AgeCallData() {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  for (auto record = Core().globalcall_clist_all_nodes.begin();
       record != Core().globalcall_clist_all_nodes.end();) {
    // Ageing takes two runs. The first clears the flag and keeps the record; the next one finds it
    // still 0 and erases the record, unless use of the data has set it again in between. Records
    // with neither data nor size stay in the list.
    if (record->bValidCallData != 0) {
      record->bValidCallData = 0;
      ++record;
    } else if (record->lpCallData != nullptr || record->dwCallDataSize != 0) {
      // erase returns the following record, so this branch must not advance the iterator as the
      // other two do.
      record = Core().globalcall_clist_all_nodes.erase(record);
    } else {
      ++record;
    }
  }
}

// ---- phase 3: requests without an answer

std::string InvokeText(DWORD id, const INVOKEID_ENTRY& entry, DWORD stationSwitch) {
  return FormatText(
      "CSTA-Invoke Time-Out,\n invokeID: %lu,\n Line/Phone: %u,\n SwitchID: %lu,\n "
      "operation_value: %ld,\n RequestedFeature: %lxH,\n dwRequestID: %lxH",
      id, entry.dwLinePhone, stationSwitch, entry.operation_value, entry.RequestedFeature,
      entry.dwRequestID);
}

void ReportTimeOut(DWORD id, const INVOKEID_ENTRY& entry) {
  const DWORD station = entry.dwLinePhone;
  // The range test comes before the lookup because the station comes straight from the entry. Both
  // an out-of-range station and one without a switch are reported as switch 0.
  DWORD stationSwitch = station < kMaxStations ? SwitchOfStation(station) : 0;
  if (stationSwitch == kNoSwitch) stationSwitch = 0;
  const std::string text = InvokeText(id, entry, stationSwitch);
  TspOutputDebugString("\n\nXelt_3rd.TSP: " + text + "\n\n");
  WriteEventLog(nullptr, kEventSourceName, kErrorEvent, kConsistencyCategory, 1007, text.c_str(),
                sizeof entry, &entry);
}

// The slots the timed-out request reserved; other requests' reservations wait for their own
// calls (a reservation whose call never comes ages out in the slot check).
void ReleaseAnnouncedSlots(LINE_STRUCTURE& line, DWORD iLine, DWORD dwRequestID) {
  for (DWORD iCall = 0; iCall < MAX_CALLS; ++iCall) {
    if (!IsReservationOf(line, iCall, dwRequestID)) continue;
    std::string dump;
    // The dump has to be taken before ResetCallSlot, so that the log shows the slot as the failed
    // request left it.
    Dump_call_slot_entry(dump, iLine, iCall);
    const std::string text = FormatText(
        "iCall-Slot cleaned up after makeCall / directedPickupCall / groupPickupCall failed,%s",
        dump.c_str());
    WriteEventLogDword(kInformationEvent, kConsistencyCategory, 2007, text.c_str(), iLine);
    ResetCallSlot(line, iCall);
  }
}

// The line's repeat flag of an initial query, or kRepeatQueryCount for none.
std::size_t RepeatFlagOf(const INVOKEID_ENTRY& entry) {
  switch (entry.operation_value) {
    case 202:
      return kRepeatGetPhysicalDeviceInformation;
    case 74:
      // Operation 74 has a repeat flag only with feature 256; with another feature it gets
      // kRepeatQueryCount, which the caller must not use as an index.
      return entry.RequestedFeature == 256 ? kRepeatSnapshotDevice : kRepeatQueryCount;
    case 72:
      return kRepeatChangeMonitorFilter;
    case 308:
      return kRepeatGetDoNotDisturb;
    case 309:
      return kRepeatGetForwarding;
    case 267:
      return kRepeatGetMessageWaitingIndicator;
    default:
      return kRepeatQueryCount;
  }
}

// The rest of the station's requests fail with the monitor start that timed out.
void FailStationRequests(DWORD station, DWORD flag, LONG result, const INVOKEID_ENTRY& cause) {
  for (DWORD id = 1; id <= kMaxInvokeId; ++id) {
    const INVOKEID_ENTRY& entry = Core().InvokeIDtable[id];
    // The flag keeps phone and line requests apart, as each kind needs its own error code. The
    // monitor start's own entry can match here too if it is still in use.
    if (!entry.bInUse || entry.dwLinePhone != station || entry.dwFlag != flag) continue;
    const std::string text = FormatText(
        "CSTA-Invoke Time-Out (as consequence from pending monitorStart),\n invokeID: %lu,\n "
        "Line/Phone: %u,\n operation_value: %ld,\n RequestedFeature: %lxH,\n dwRequestID: %lxH",
        id, entry.dwLinePhone, entry.operation_value, entry.RequestedFeature, entry.dwRequestID);
    TspOutputDebugString("\n\nXelt_3rd.TSP: " + text + "\n\n");
    // The text names the request being failed, while the attached bytes are the entry of the
    // monitor start that caused it.
    WriteEventLog(nullptr, kEventSourceName, kWarningEvent, kConsistencyCategory, 1007,
                  text.c_str(), sizeof cause, &cause);
    asyncCompletion(id, result);
  }
}

void LineEvent(LINE_STRUCTURE& line, DWORD message, DWORD param1, DWORD param2 = 0) {
  if (line.lpfnEventProc != nullptr)
    line.lpfnEventProc(line.htLine, nullptr, message, param1, param2, 0);
}

void PhoneEvent(PHONE_STRUCTURE& phone, DWORD message, DWORD param1) {
  if (phone.lpfnEventProc != nullptr) phone.lpfnEventProc(phone.htPhone, message, param1, 0, 0);
}

// A monitor start without an answer: the device is out of service.
void MonitorStartTimedOut(DWORD station, const INVOKEID_ENTRY& cause) {
  // The phone is handled before the line, so a station that has a phone but no line still gets its
  // phone part done.
  if (PHONE_STRUCTURE* phone = Core().PhoneTable[station].get()) {
    if (!LinesStayOpen()) {
      phone->dwStatusFlags = 0;
      PhoneEvent(*phone, tapi::PHONE_STATE, tapi::PHONESTATE_DISCONNECTED);
    }
    FailStationRequests(station, kPhoneRequest, tapi::PHONEERR_OPERATIONFAILED, cause);
    // The table is read again instead of reusing the pointer from above, because request
    // completions have run in between.
    if (!LinesStayOpen() && Core().PhoneTable[station])
      PhoneEvent(*Core().PhoneTable[station], tapi::PHONE_CLOSE, 0);
  }
  LINE_STRUCTURE* line = Core().LineTable[station].get();
  if (line == nullptr) return;
  line->bInService = 0;
  LineEvent(*line, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_OUTOFSERVICE);
  const char* device = Core().XeltCfg.szStationID[station];
  // The length is bounded by the field size, so an ID that fills the whole field without a
  // terminating zero is still read correctly.
  const std::string number(device, ::strnlen(device, kStationIdSize));
  DebugText(
      "\n\nXelt_3rd.TSP: WARNING, GarbageCollection, Out-Of-Service of DeviceID = \"%s\", "
      "dwDevice = %08lxH (%ld) \n\n",
      number.c_str(), Core().LineDeviceID[station], Core().LineDeviceID[station]);
  SwitchEvent(kWarningEvent, kServiceCategory, 2019,
              FormatText("\"%s\" in GarbageCollection", number.c_str()), SwitchOfStation(station));
  // Order matters to the application: out of service, then disconnected, then the failed requests,
  // and the close last, so that requests are completed before their line is closed.
  if (!LinesStayOpen()) LineEvent(*line, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_DISCONNECTED);
  FailStationRequests(station, kLineRequest, tapi::LINEERR_OPERATIONFAILED, cause);
  if (LinesStayOpen()) {
    line->CrossRefID.Clear();
  } else {
    LineEvent(*line, tapi::LINE_CLOSE, 0);
  }
}

// Returns true when the entry was already ended here.
bool RepairLineOfTimedOut(DWORD id, const INVOKEID_ENTRY& entry, LINE_STRUCTURE& line) {
  const DWORD iLine = entry.dwLinePhone;
  // A timed-out conference or consultation frees the slots it reserved, else they would
  // take the next call's first event.
  if (entry.operation_value == 6 || entry.operation_value == 7)
    ReleaseReservationsOf(line, entry.dwRequestID);
  switch (entry.operation_value) {
    case 7:
      if (entry.RequestedFeature == 64) {
        line.ConfCall = kNoCall;
        line.ConfMembers[0] = kNoCall;
      }
      return false;
    case 10:
    case 220:
    case 221:
      // Unlike the conference and consultation case above, each slot freed here is also written to
      // the event log.
      ReleaseAnnouncedSlots(line, iLine, entry.dwRequestID);
      return false;
    case 71:
      MonitorStartTimedOut(iLine, entry);
      return false;
    case 232:
      // Without a request ID there is nothing to cancel by LINE_GENERATE, so the entry takes the
      // ordinary completion in EndTimedOut.
      if (entry.dwRequestID == 0) return false;
      // ActiveCall can be kNoCall, so its range is checked before it indexes htCall.
      if (line.ActiveCall >= 0 && line.ActiveCall < static_cast<LONG>(MAX_CALLS) &&
          line.lpfnEventProc != nullptr) {
        line.lpfnEventProc(line.htLine, line.htCall[line.ActiveCall], tapi::LINE_GENERATE,
                           tapi::LINEGENERATETERM_CANCEL, entry.dwRequestID, platform::TickCount());
      }
      // Digit generation ends with the LINE_GENERATE event and not with a completion. The entry is
      // therefore reset here, and true stops EndTimedOut from completing it as well.
      reset_invokeIDtable(id);
      return true;
    default: {
      const std::size_t flag = RepeatFlagOf(entry);
      if (flag < kRepeatQueryCount) line.RepeatQuery[flag] = 1;
      return false;
    }
  }
}

// Only the phone's own state is adjusted here; EndTimedOut completes the request afterwards in
// every case, so no result is returned.
void RepairPhoneOfTimedOut(const INVOKEID_ENTRY& entry, PHONE_STRUCTURE& phone) {
  switch (entry.operation_value) {
    case 72:
    case 262:
    case 264:
    case 269:
    case 271:
    case 272:
      phone.dwQueryTick = platform::TickCount();  // phase 5 repeats the queries
      break;
    case 119:
    case 274:
      if (entry.RequestedFeature == 8) phone.szDisplay.Assign(std::string(24, ' '));
      break;
    default:
      break;
  }
}

void EndTimedOut(DWORD id) {
  // This must be a copy: completing or resetting requests changes the table while the repair steps
  // and the log still read these values.
  const INVOKEID_ENTRY entry = Core().InvokeIDtable[id];
  ReportTimeOut(id, entry);
  // The smaller of the configured count and the table size bounds the station, so a configured
  // count that is too large cannot lead past LineTable or PhoneTable.
  const DWORD stations = std::min<DWORD>(Core().XeltCfg.dwNumStations, kMaxStations);
  const DWORD station = entry.dwLinePhone;
  if (station >= stations) {
    reset_invokeIDtable(id);  // an extended-services device or none: nothing to complete
    return;
  }
  if (entry.dwFlag == kPhoneRequest) {
    PHONE_STRUCTURE* phone = Core().PhoneTable[station].get();
    if (phone == nullptr) {
      reset_invokeIDtable(id);
      return;
    }
    // Repairs apply only in phase 3 mode; otherwise the request is just completed with an error.
    if (Core().bPhase3Csta) RepairPhoneOfTimedOut(entry, *phone);
    asyncCompletion(id, tapi::PHONEERR_OPERATIONFAILED);
    return;
  }
  LINE_STRUCTURE* line = Core().LineTable[station].get();
  if (line == nullptr) {
    reset_invokeIDtable(id);
    return;
  }
  // The repair runs before the completion, so slots and flags are already in order when the
  // application learns of the failure.
  if (Core().bPhase3Csta && RepairLineOfTimedOut(id, entry, *line)) return;
  asyncCompletion(id, tapi::LINEERR_OPERATIONFAILED);
}

void EndTimedOutRequests() {
  // The lock is held until the last request is ended, so the line and phone callbacks reached from
  // here run under it.
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  const DWORD now = platform::TickCount();
  // Expired requests are collected first and ended in a second pass, since ending a monitor start
  // also ends other entries of the table being scanned.
  std::vector<DWORD> timedOut;
  for (DWORD id = 1; id <= kMaxInvokeId; ++id) {
    const INVOKEID_ENTRY& entry = Core().InvokeIDtable[id];
    // The 32-bit subtraction stays right when the tick counter wraps: sent at 4294967000 and
    // checked at 704, a request is 1000 ms old. The comparison is strict, so with a limit of 30
    // seconds it expires at 30001 ms, not at 30000.
    if (entry.bInUse && DWORD{now - entry.dwTickCount} > InvokeTimeOutMs()) timedOut.push_back(id);
  }
  for (DWORD id : timedOut) {
    if (Core().InvokeIDtable[id].bInUse) EndTimedOut(id);  // an earlier one may have ended it
  }
}

}  // namespace

// A skipped run leaves the call data flags untouched, so ageing counts completed runs only.
// Timed-out requests are ended before the phone queries are repeated, because phase 3 stamps the
// dwQueryTick that the repeat works from. Phases 2 and 3 each take the lock for themselves, so it
// is free between them.
void GarbageCollection() {
  if (QueueTooFull()) return;
  AgeCallData();
  EndTimedOutRequests();
  CheckCallSlotsOfAllLines();
  RepeatTimedOutPhoneQueries();
  ConfigClient().ConfigNotificationClient.CloseDB();
}

}  // namespace korvane::provider
