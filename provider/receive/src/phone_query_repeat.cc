// Phase 5 of the consistency check: initial phone queries that timed out are asked again.
#include <string.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "korvane/platform/clock.h"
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
#include "korvane/provider_requests/initial_phone_queries.h"
#include "slot_checks.h"

namespace korvane::provider {
namespace {

constexpr std::uint16_t kQueueCategory = 6;

// The limit itself counts as full: with a limit of 80, 79 percent passes and 80 holds the station
// back. Each refusal writes a trace and event 2018, so a busy queue gives one event for every
// station that is due in the pass.
bool QueueTooFull(DWORD s) {
  const DWORD percentage = GetQueueCurrentStatusPercentage(s);
  const DWORD limit = Core().XeltCfg.dwAsn1QueueMaxQueryPercentage;
  if (percentage < limit) return false;
  const char* format =
      "GarbageCollection, dwSwitchID = %08lxH (%ld), QueueCurrentStatusPercentage = %lu >= %lu";
  DebugText((std::string("\n\nXelt_3rd.TSP: ") + format + "\n\n").c_str(), s, s, percentage, limit);
  PlainEvent(kWarningEvent, kQueueCategory, 2018, FormatText(format, s, s, percentage, limit));
  return true;
}

// RepeatQueries calls this before each wanted query. The flag test lets the application hear
// PHONESTATE_SUSPEND once, however many queries follow.
void Suspend(PHONE_STRUCTURE& phone) {
  if ((phone.dwStatusFlags & tapi::PHONESTATUSFLAGS_SUSPENDED) != 0) return;
  phone.bInitialQueryDone = 0;
  phone.dwStatusFlags |= tapi::PHONESTATUSFLAGS_SUSPENDED;
  if (phone.lpfnEventProc != nullptr)
    phone.lpfnEventProc(phone.htPhone, tapi::PHONE_STATE, tapi::PHONESTATE_SUSPEND, 0, 0);
}

void Record(DWORD invokeId, tapi::LONG operation, DWORD i, DWORD flag) {
  if (invokeId != 0) fill_invokeIDtable(invokeId, operation, 0, i, 0, flag);
}

void RepeatQueries(DWORD i, PHONE_STRUCTURE& phone, DWORD s) {
  // Cleared before the checks below, so a phone whose line is closed or whose link is down is not
  // picked up again until the tick is set anew.
  phone.dwQueryTick = 0;
  LINE_STRUCTURE* line = Core().LineTable[i].get();
  // The range test on s has to stay ahead of the LinkEstablished access, because the caller passes
  // s on without a range check.
  if (line == nullptr ||
      Core().XeltCfg.dwEstablishCSTAMode != ESTABLISHCSTAMODE_LINE_LINEDEVSTATE || s >= kMaxNodes ||
      LinkLayer().LinkEstablished[s] == 0) {
    return;
  }
  const CstaIdentifier crossRefId(line->CrossRefID.data(), line->CrossRefID.size());
  Record(C3_Send_CSTA_change_MonitorFilter(&crossRefId, line->MonitorFilter, s), 72, i,
         kLineRequest);
  // The monitor filter above is renewed even for a line out of service; the phone queries are not.
  if (line->bInService == 0) return;
  char device[kStationIdSize];
  ::strncpy(device, Core().XeltCfg.szStationID[i], sizeof device - 1);
  device[sizeof device - 1] = '\0';
  for (const PhoneQuery& query : kInitialPhoneQueries) {
    // A query without phone states of its own depends on the button modes instead.
    const bool wanted = query.phoneStates != 0 ? (phone.dwPhoneStates & query.phoneStates) != 0
                                               : phone.dwButtonModes != 0;
    if (!wanted) continue;
    Suspend(phone);
    Record(query.send(device, s), query.operation, i, kPhoneRequest);
  }
}

}  // namespace

void RepeatTimedOutPhoneQueries() {
  const DWORD stations = std::min<DWORD>(Core().XeltCfg.dwNumStations, kMaxStations);
  // Widening the first factor keeps the product from wrapping at 32 bits. A multiplier of 3 and a
  // time-out of 20 give 60000 ms.
  const std::uint64_t wait =
      std::uint64_t{Core().XeltCfg.dwInitialPhoneQueryTimeoutTickcountMulti} *
      Core().XeltCfg.dwMaxInvokeTimeOut * 1000;
  for (DWORD i = 0; i < stations; ++i) {
    // Taken anew for each station, so other threads get a turn between two stations.
    std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
    PHONE_STRUCTURE* phone = Core().PhoneTable[i].get();
    if (phone == nullptr || phone->dwQueryTick == 0) continue;
    // The unsigned 32-bit difference survives a wrap of the tick counter: from 0xFFFFFF00 to 0x100
    // it is 0x200, or 512 ms.
    if (DWORD{platform::TickCount() - phone->dwQueryTick} < wait) continue;
    if (!CheckStationSwitch("GarbageCollection", i)) continue;
    const DWORD s = SwitchOfStation(i);
    // A station held back here keeps its tick and is tried again on the next pass. Without a
    // switch, queue 0 is measured.
    if (QueueTooFull(s == kNoSwitch ? 0 : s)) continue;
    RepeatQueries(i, *phone, s);
  }
}

}  // namespace korvane::provider
