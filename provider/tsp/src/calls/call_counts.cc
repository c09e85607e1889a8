/*
 * Sorts a line's used call slots into active, on hold and on hold pending; idle, accepted and
 * unknown calls fall into none of the three.
 */
#include "korvane/provider_tsp/call_counts.h"

namespace korvane::provider {
namespace {

constexpr DWORD kActiveStates = tapi::LINECALLSTATE_OFFERING | tapi::LINECALLSTATE_DIALTONE |
                                tapi::LINECALLSTATE_DIALING | tapi::LINECALLSTATE_RINGBACK |
                                tapi::LINECALLSTATE_BUSY | tapi::LINECALLSTATE_SPECIALINFO |
                                tapi::LINECALLSTATE_CONNECTED | tapi::LINECALLSTATE_PROCEEDING |
                                tapi::LINECALLSTATE_CONFERENCED | tapi::LINECALLSTATE_DISCONNECTED;
constexpr DWORD kPendingStates =
    tapi::LINECALLSTATE_ONHOLDPENDCONF | tapi::LINECALLSTATE_ONHOLDPENDTRANSFER;

}  // namespace

CallCounts CountCalls(const LINE_STRUCTURE& line) {
  CallCounts counts;
  for (DWORD state : line.dwCallState) {
    // The free marker is not a call state, so it must be skipped before the masks are tested.
    if (state == kFreeCallSlot) continue;
    // One connected, one conferenced and one ONHOLDPENDTRANSFER call add 2 to active and 1 to
    // onHoldPending.
    if ((state & kActiveStates) != 0) {
      ++counts.active;
    } else if (state == tapi::LINECALLSTATE_ONHOLD) {
      ++counts.onHold;
    } else if ((state & kPendingStates) != 0) {
      ++counts.onHoldPending;
    }
  }
  return counts;
}

}  // namespace korvane::provider
