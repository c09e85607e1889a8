// TimeOut: the action of each timer, and the link-loss handling of a switch.
#include <mutex>
#include <vector>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/clock_wait.h"
#include "korvane/provider_link/link_callbacks.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/link_text.h"
#include "korvane/provider_link/queue_status.h"
#include "korvane/provider_link/request_ids.h"
#include "korvane/provider_link/thread_timers.h"

namespace korvane::provider {
namespace {

constexpr std::uint16_t kLinkCategory = 6;
constexpr DWORD kEstablishModeLineDevState = 2;
// The link layer's own units get a moment to leave before the transport closes.
constexpr std::uint64_t kPauseBeforeClose = 300;

// Decides whether a link loss leaves the devices open or ends with LINE_CLOSE and PHONE_CLOSE, and
// how Reestablish uses the lock.
bool LinesStayOpen() { return Core().XeltCfg.dwEstablishCSTAMode == kEstablishModeLineDevState; }

void LineEvent(LINE_STRUCTURE& line, DWORD message, DWORD param1) {
  // Without an event procedure the event is dropped.
  if (line.lpfnEventProc != nullptr)
    line.lpfnEventProc(line.htLine, nullptr, message, param1, 0, 0);
}
void LineEvent(EXT_LINE_STRUCTURE& line, DWORD message, DWORD param1) {
  if (line.lpfnEventProc != nullptr)
    line.lpfnEventProc(line.htLine, nullptr, message, param1, 0, 0);
}
template <typename Phone>
void PhoneEvent(Phone& phone, DWORD message, DWORD param1) {
  if (phone.lpfnEventProc != nullptr) phone.lpfnEventProc(phone.htPhone, message, param1, 0, 0);
}

// --- timer 1 ---------------------------------------------------------------------------

void ConsistencyCheck() {
  // The timer is set again only after the check, so the interval counts from the end of
  // CheckConsistency.
  DeleteThreadTimer(TIMERMSG_GARBAGE);
  InstalledLinkCallbacks().CheckConsistency();
  SetThreadTimer(TIMERMSG_GARBAGE, SecondsToMilliseconds(Core().XeltCfg.dwGarbage));
  const DWORD switches = ExistingSwitchCount();
  for (DWORD s = 0; s < switches; ++s) {
    // Level and mark are read before the reset, so each trace shows the highest level since the
    // previous check. A failure code from either call appears in the trace as it is.
    const int level = ASN1Connector_GetQueueCurrentStatus(s);
    const int highWaterMark = ASN1Connector_GetQueueHighWaterMark(s);
    ASN1Connector_ResetQueueHighWaterMark(s);
    DebugText(
        "\n\nXelt_3rd.TSP: ASN1Connector, HighWaterMark, dwSwitchID = %08lxH (%ld), "
        "GetQueueCurrentStatus = %08lxH (%ld), GetQueueHighWaterMark = %08lxH (%ld) "
        "resetting it to 0\n\n",
        s, s, static_cast<DWORD>(level), static_cast<std::int32_t>(level),
        static_cast<DWORD>(highWaterMark), static_cast<std::int32_t>(highWaterMark));
  }
}

// --- timer 2 ---------------------------------------------------------------------------

void Reestablish() {
  DeleteThreadTimer(TIMERMSG_REESTABLISH);
  if (LinesStayOpen()) {
    {
      std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
      // Links come before monitoring. The lock is released between the two steps, so other threads
      // can get in.
      InstalledLinkCallbacks().ReestablishLinks();
    }
    {
      std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
      InstalledLinkCallbacks().ReestablishMonitoring();
    }
    // Only the first pass arms the check; from then on ConsistencyCheck sets its own timer. Arming
    // it on each pass would restart the countdown, and with a re-establish interval shorter than
    // dwGarbage the check would never run.
    if (Core().XeltCfg.dwGarbage != 0 && !LinkLayer().bGarbageTimerArmed.exchange(true)) {
      SetThreadTimer(TIMERMSG_GARBAGE, SecondsToMilliseconds(Core().XeltCfg.dwGarbage));
    }
  } else {
    // The set-ups wait for the link event, which the dispatch thread sets under the lock.
    InstalledLinkCallbacks().ReestablishLinks();
  }
  // Set last, so that the interval starts when the set-ups have returned.
  SetThreadTimer(TIMERMSG_REESTABLISH, SecondsToMilliseconds(Core().XeltCfg.dwEstablishCSTA));
}

// --- timers 7 .. 70: link loss ---------------------------------------------------------

// The failed test's text, or null when the switch exists.
const char* SwitchRangeFailure(DWORD s) {
  // With dwNumNodes 3 the switches 0 to 2 pass and 3 fails; a single-node system has only switch
  // 0.
  if (IsMultiNodeSystem()) {
    return s < Core().XeltCfg.dwNumNodes ? nullptr : "in TimeOut, dwSwitchID >= dwNumNodes";
  }
  return s == 0 ? nullptr : "in TimeOut, dwSwitchID != 0";
}

// Failures are reported and not returned, so CloseLink carries on with its remaining steps even if
// the logoff fails.
void CallLinkObject(DWORD s, const char* what, HRESULT (*call)(link::IAsn1Connection&)) {
  const std::string text = std::string("TimeOut, ") + what;
  platform::ComPtr<link::IAsn1Connection> object = LinkObjectOf(s);
  if (!object) {
    SwitchEvent(kErrorEvent, kLinkCategory, 1010, text, s);
    return;
  }
  if (platform::FAILED(call(*object))) SwitchEvent(kErrorEvent, kLinkCategory, 1016, text, s);
}

void CloseLink(DWORD s) {
  // Only an established link gets a goodbye: an abort of the association in phase 3, a logoff in
  // phase 2. It has to go out before CloseConnection takes the transport away.
  if (LinkLayer().LinkEstablished[s] != 0) {
    if (Core().bPhase3Csta) {
      InstalledLinkCallbacks().AbortAssociation(s);
    } else {
      CallLinkObject(s, "ReqPhase2Logoff", [](link::IAsn1Connection& object) {
        return object.ReqPhase2Logoff(ASN1_REQID_PHASE2LOGOFF_TIMEOUT);
      });
    }
  }
  LinkLayer().LinkEstablished[s] = 0;
  LinkLayer().AssociationAccepted[s] = 0;
  // Reset before the close, so that a later wait for this event cannot pass on the strength of the
  // old link.
  LinkLayer().LinkEstablishedEvent[s].Reset();
  PumpMessagesFor(kPauseBeforeClose);
  CallLinkObject(s, "CloseConnection",
                 [](link::IAsn1Connection& object) { return object.CloseConnection(); });
  LinkLayer().HeartbeatID[s] = kNoHeartbeat;
  // Drops the stops and cleanup units of the old link, which would otherwise hold up or go out on
  // the next one.
  LinkLayer().ASN1Connector[s].Unsolicited().Clear();
}

void ExtendedDevicesOutOfService(DWORD s) {
  // The extended tables are indexed by switch, one phone and one line each, and an empty slot is
  // skipped.
  if (EXT_PHONE_STRUCTURE* phone = Core().ExtPhoneTable[s].get()) {
    PhoneEvent(*phone, tapi::PHONE_STATE, tapi::PHONESTATE_DISCONNECTED);
    if (!LinesStayOpen()) PhoneEvent(*phone, tapi::PHONE_CLOSE, 0);
  }
  if (EXT_LINE_STRUCTURE* line = Core().ExtLineTable[s].get()) {
    LineEvent(*line, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_OUTOFSERVICE);
    LineEvent(*line, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_DISCONNECTED);
    if (!LinesStayOpen()) LineEvent(*line, tapi::LINE_CLOSE, 0);
  }
}

// The invoke ids in use of line (dwFlag kLineRequest) or phone requests of each station,
// found in one walk over the table.
struct PendingInvokes {
  std::vector<std::vector<DWORD>> line, phone;
};

// A single walk sorts the ids by station, which saves searching the whole invoke table again for
// each station.
PendingInvokes CollectPendingInvokes() {
  PendingInvokes pending{std::vector<std::vector<DWORD>>(kMaxStations),
                         std::vector<std::vector<DWORD>>(kMaxStations)};
  for (DWORD id = 1; id <= kMaxInvokeId; ++id) {
    const INVOKEID_ENTRY& entry = Core().InvokeIDtable[id];
    // Entries without a valid station are left out, as dwLinePhone is used as an index below. Any
    // flag other than kPhoneRequest counts as a line request.
    if (!entry.bInUse || entry.dwLinePhone >= kMaxStations) continue;
    (entry.dwFlag == kPhoneRequest ? pending.phone : pending.line)[entry.dwLinePhone].push_back(id);
  }
  return pending;
}

void FailAll(const std::vector<DWORD>& invokeIds, LONG result) {
  for (DWORD id : invokeIds) asyncCompletion(id, result);
}

void StationPhoneDisconnected(DWORD i, const std::vector<DWORD>& pending) {
  PHONE_STRUCTURE* phone = Core().PhoneTable[i].get();
  if (phone == nullptr) return;
  phone->bDisplayInUse = 0;
  phone->dwStatusFlags = 0;
  PhoneEvent(*phone, tapi::PHONE_STATE, tapi::PHONESTATE_DISCONNECTED);
  // Open requests are failed before PHONE_CLOSE, so that their completions arrive while the phone
  // is still open.
  FailAll(pending, tapi::PHONEERR_OPERATIONFAILED);
  // TAPI may close the phone in its answer: the record is not touched afterwards.
  if (!LinesStayOpen()) PhoneEvent(*phone, tapi::PHONE_CLOSE, 0);
}

void StationLineDisconnected(DWORD i, const std::vector<DWORD>& pending) {
  LINE_STRUCTURE* line = Core().LineTable[i].get();
  if (line == nullptr) return;
  // OUTOFSERVICE is sent only on the change from in service, while DISCONNECTED is sent at each
  // loss.
  if (line->bInService) {
    line->bInService = 0;
    LineEvent(*line, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_OUTOFSERVICE);
  }
  LineEvent(*line, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_DISCONNECTED);
  FailAll(pending, tapi::LINEERR_OPERATIONFAILED);
  if (LinesStayOpen()) {
    line->CrossRefID.Clear();  // monitored again at the next re-establishment
  } else {
    LineEvent(*line, tapi::LINE_CLOSE, 0);
  }
}

void StationsDisconnected(DWORD s) {
  // Collected before the first station is told, so the lists do not include requests made in
  // answer to these events.
  const PendingInvokes pending = CollectPendingInvokes();
  for (DWORD i = 0; i < kMaxStations; ++i) {
    if (!Core().PhoneTable[i] && !Core().LineTable[i]) continue;
    const DWORD stationSwitch = SwitchOfStation(i);
    // A station that belongs to no known switch is treated as hit by the loss of any link.
    if (stationSwitch != s && stationSwitch != kNoSwitch) continue;
    StationPhoneDisconnected(i, pending.phone[i]);
    StationLineDisconnected(i, pending.line[i]);
  }
}

void LinkLoss(DWORD id) {
  // The reverse of the sum in SendOutCstaData: with TIMERMSG_HEARTBEAT 7, id 9 means switch 2.
  const DWORD s = id - TIMERMSG_HEARTBEAT;
  if (const char* failure = SwitchRangeFailure(s)) {
    TspOutputDebugString(std::string("\n\nXelt_3rd.TSP: ERROR, TimeOut, ") + failure + "\n\n");
    SwitchEvent(kErrorEvent, kLinkCategory, 1006, failure, s);
    return;
  }
  // A tick has already cleared the entry, but SendOutCstaData can get here while the timer still
  // runs, and it would then expire as a second loss.
  DeleteThreadTimer(id);
  TspOutputDebugString("\n\nXelt_3rd.TSP: Heartbeat TIMEOUT expired\n\n");
  // The event is left out if this loss has already been reported, but the clean-up below runs in
  // either case.
  if (LinkLayer().LinkLossReported[s] == 0) SwitchEvent(kErrorEvent, 1, 1001, "", s);
  // The disconnect that the close below causes is not a second loss.
  LinkLayer().LinkCloseExpected[s] = 1;
  // Called before the lock is taken below, because the close includes a pause and calls into the
  // link object.
  CloseLink(s);
  {
    std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
    ExtendedDevicesOutOfService(s);
  }
  {
    // A second, separate lock: other threads get a turn between the extended devices and the walk
    // over the stations.
    std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
    StationsDisconnected(s);
  }
  if (Core().bExtendedServices) InstalledLinkCallbacks().ClearMonitors(s);
}

}  // namespace

// Called by ThreadTimerTick for expired timers and by SendOutCstaData for a lost connection, so it
// can run on different threads. Ids between TIMERMSG_REESTABLISH and TIMERMSG_HEARTBEAT have no
// action and end in the error branch, although SetThreadTimer accepts them.
void TimeOut(DWORD id) {
  if (id == TIMERMSG_GARBAGE) {
    ConsistencyCheck();
  } else if (id == TIMERMSG_REESTABLISH) {
    Reestablish();
  } else if (id >= TIMERMSG_HEARTBEAT && id <= kThreadTimerCount) {
    LinkLoss(id);
  } else {
    TspOutputDebugString(
        "\n\nXelt_3rd.TSP: ERROR, TimeOut, dwSwitchID not found, out of range) \n\n");
    PlainEvent(kErrorEvent, kLinkCategory, 1006, "in TimeOut, out of range");
  }
}

}  // namespace korvane::provider
