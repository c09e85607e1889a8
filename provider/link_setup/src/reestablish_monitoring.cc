// Reestablish_All_Monitoring: heartbeats, device monitors and the queries the consistency
// check asked to repeat, for every switch that is up, bounded per switch and pass.
#include <string.h>

#include <mutex>
#include <thread>
#include <vector>

#include "korvane/gen/operations.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/link_text.h"
#include "korvane/provider_link/queue_status.h"
#include "korvane/provider_link_setup/link_establishment.h"
#include "korvane/provider_link_setup/monitor_filter.h"
#include "korvane/provider_requests/device_requests.h"

namespace korvane::provider {
namespace {

constexpr std::uint16_t kLinkCategory = 6;
constexpr DWORD kSnapshotFeature = 256;
constexpr DWORD kMessageWaitingStates =
    tapi::LINEDEVSTATE_MSGWAITON | tapi::LINEDEVSTATE_MSGWAITOFF;

// What is still pending, from one walk over the invoke table.
struct Pending {
  std::vector<bool> monitorStart = std::vector<bool>(kMaxStations);
  // Indexed by switch, not by station: the invoke entry of a heartbeat holds the switch number in
  // dwLinePhone.
  std::vector<bool> heartbeat = std::vector<bool>(kMaxNodes);
};

Pending PendingRequests() {
  Pending pending;
  // The walk begins at 1 because 0 stands for "no request" in SwitchPass::Send. The upper bound is
  // included, so the table needs kMaxInvokeId + 1 entries.
  for (DWORD id = 1; id <= kMaxInvokeId; ++id) {
    const INVOKEID_ENTRY& entry = Core().InvokeIDtable[id];
    if (!entry.bInUse) continue;
    // Feature 0 is what ReestablishStation records for its monitor start. The range test keeps the
    // index inside the vectors, which have kMaxStations and kMaxNodes elements.
    if (entry.operation_value == CSTA3V6::kMonitorStart && entry.RequestedFeature == 0 &&
        entry.dwLinePhone < kMaxStations) {
      pending.monitorStart[entry.dwLinePhone] = true;
    } else if (entry.operation_value == CSTA3V6::kEscape &&
               entry.RequestedFeature == kHeartbeatFeature && entry.dwLinePhone < kMaxNodes) {
      pending.heartbeat[entry.dwLinePhone] = true;
    }
  }
  return pending;
}

// The requests of one switch in one pass: at most kMaxMonitoringRequestsPerPass + 1.
class SwitchPass {
 public:
  explicit SwitchPass(DWORD s) : s_(s) {}

  // The count is compared before it is raised: with a limit of 10, the values 0 to 10 pass and
  // eleven requests go out.
  bool MaySend() const { return sent_ <= kMaxMonitoringRequestsPerPass; }

  // Sends one request (phase III only) and records it under the station; false when the
  // pass has used up its requests, so the request waits for a later pass.
  template <typename Build>
  bool Send(DWORD iStation, tapi::LONG operation, DWORD feature, const Build& build) {
    if (!MaySend()) return false;
    // Before phase III the request is dropped, yet the result is true, so Repeat clears its flag
    // and does not keep the query for a later pass.
    if (!Core().bPhase3Csta) return true;
    const DWORD invokeId = build(s_);
    // An id of 0 leaves no entry in the invoke table, but the attempt still counts against the
    // limit of the pass.
    if (invokeId != 0) fill_invokeIDtable(invokeId, operation, 0, iStation, feature);
    ++sent_;
    std::this_thread::yield();
    return true;
  }

 private:
  DWORD s_;
  DWORD sent_ = 0;
};

bool QueueTooFull(DWORD s) {
  const DWORD percentage = GetQueueCurrentStatusPercentage(s);
  const DWORD limit = Core().XeltCfg.dwAsn1QueueMaxEstablishPercentage;
  // Reaching the limit is already too full: with a limit of 50, a queue at 49 percent goes on and
  // one at 50 is skipped.
  if (percentage < limit) return false;
  const char* format =
      "Reestablish_All_Monitoring, dwSwitchID = %08lxH (%ld), QueueCurrentStatusPercentage = "
      "%lu >= %lu, skipping reestablishments for this dwSwitchID ";
  DebugText((std::string("\n\nXelt_3rd.TSP: ") + format + "\n\n").c_str(), s, s, percentage, limit);
  PlainEvent(kWarningEvent, kLinkCategory, 2016, FormatText(format, s, s, percentage, limit));
  return true;
}

// One repeat flag: sent (or its condition does not hold) clears it; a pass that used up its
// requests leaves it for the next.
template <typename Build>
void Repeat(SwitchPass& pass, LINE_STRUCTURE& line, RepeatQueryIndex flag, bool condition,
            DWORD iStation, tapi::LONG operation, DWORD feature, const Build& build) {
  if (line.RepeatQuery[flag] == 0) return;
  // The condition is tested first, so a query that no longer applies uses up none of the pass's
  // requests. When Send returns false, the flag stays set.
  if (condition && !pass.Send(iStation, operation, feature, build)) return;
  line.RepeatQuery[flag] = 0;
}

void ReestablishStation(SwitchPass& pass, DWORD i, const Pending& pending) {
  LINE_STRUCTURE& line = *Core().LineTable[i];
  const char* device = Core().XeltCfg.szStationID[i];
  char bounded[kStationIdSize];
  ::strncpy(bounded, device, sizeof bounded - 1);
  // strncpy writes no terminator when the station id fills the buffer. A longer id is cut to
  // kStationIdSize - 1 characters, and the requests below all use this copy.
  bounded[sizeof bounded - 1] = '\0';
  // The monitor start has no repeat flag. The empty cross reference id takes its place: as long as
  // it is empty and no start is pending, each pass tries again, so the result of Send can be
  // ignored.
  if (line.CrossRefID.empty() && !pending.monitorStart[i]) {
    pass.Send(i, CSTA3V6::kMonitorStart, 0,
              [&](DWORD s) { return C3_Send_CSTA_Monitor_start(bounded, line.MonitorFilter, s); });
  }
  Repeat(pass, line, kRepeatGetPhysicalDeviceInformation, true, i,
         CSTA3V6::kGetPhysicalDeviceInformation, 0,
         [&](DWORD s) { return C3_Send_CSTA_getPhysicalDeviceInformation(bounded, s); });
  Repeat(pass, line, kRepeatSnapshotDevice, true, i, CSTA3V6::kSnapshotDevice, kSnapshotFeature,
         [&](DWORD s) { return C3_Send_CSTA_Snapshot_device(bounded, s); });
  if (line.RepeatQuery[kRepeatChangeMonitorFilter] != 0) {
    // This must run before the request is built, because the request carries line.MonitorFilter. A
    // false result makes Repeat clear the flag without sending anything.
    const bool wider = AdjustMonitorFilterToStatusMessages(line, Core().PhoneTable[i].get());
    Repeat(pass, line, kRepeatChangeMonitorFilter, wider, i, CSTA3V6::kChangeMonitorFilter, 0,
           [&](DWORD s) {
             const CstaIdentifier crossRefId(line.CrossRefID.data(), line.CrossRefID.size());
             return C3_Send_CSTA_change_MonitorFilter(&crossRefId, line.MonitorFilter, s);
           });
  }
  const bool forward = (line.dwAddressStates & tapi::LINEADDRESSSTATE_FORWARD) != 0;
  // Do-not-disturb and forwarding share one condition: a line without the FORWARD address state
  // has both flags cleared and neither query sent.
  Repeat(pass, line, kRepeatGetDoNotDisturb, forward, i, CSTA3V6::kGetDoNotDisturb, 0,
         [&](DWORD s) { return C3_Send_CSTA_getDoNotDisturb(bounded, s); });
  Repeat(pass, line, kRepeatGetForwarding, forward, i, CSTA3V6::kGetForwarding, 0,
         [&](DWORD s) { return C3_Send_CSTA_getForwarding(bounded, s); });
  Repeat(pass, line, kRepeatGetMessageWaitingIndicator,
         (line.dwLineStates & kMessageWaitingStates) != 0, i, CSTA3V6::kGetMessageWaitingIndicator,
         0, [&](DWORD s) { return C3_Send_CSTA_getMessageWaitingIndicator(bounded, s); });
}

void ReestablishSwitch(DWORD s, const Pending& pending) {
  // The heartbeat comes before the queue test, so a queue that is too full holds back the monitors
  // but not the heartbeat. It is not counted in the SwitchPass either.
  if (LinkLayer().HeartbeatID[s] == kNoHeartbeat && !pending.heartbeat[s]) StartHeartbeat(s);
  if (QueueTooFull(s)) return;
  SwitchPass pass(s);
  // The configured number may exceed the tables, and i indexes LineTable, szStationID and
  // pending.monitorStart, so it is capped at kMaxStations.
  const DWORD stations = std::min<DWORD>(Core().XeltCfg.dwNumStations, kMaxStations);
  for (DWORD i = 0; i < stations; ++i) {
    // A station that belongs to no switch is handled with each switch that is up. A station
    // without a line entry must be skipped, because ReestablishStation dereferences the entry.
    const DWORD stationSwitch = SwitchOfStation(i);
    if ((stationSwitch != s && stationSwitch != kNoSwitch) || !Core().LineTable[i]) continue;
    ReestablishStation(pass, i, pending);
  }
}

}  // namespace

void Reestablish_All_Monitoring() {
  // Held over the whole pass, so that the invoke table, the lines and their repeat flags stay
  // consistent between the walk and the requests that rest on it.
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  // Further links of node type 5 lead to the same dispatcher: only switch 0 carries monitors.
  const DWORD switches =
      Core().XeltCfg.dwSystem == 3 ? std::min<DWORD>(Core().XeltCfg.dwNumNodes, kMaxNodes) : 1;
  // Collected once before the first switch, so requests sent during this pass do not show up in
  // it.
  const Pending pending = PendingRequests();
  for (DWORD s = 0; s < switches; ++s) {
    if (LinkLayer().LinkEstablished[s] != 0) ReestablishSwitch(s, pending);
  }
}

}  // namespace korvane::provider
