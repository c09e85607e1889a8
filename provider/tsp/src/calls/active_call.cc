/*
 * Chooses which call slot of a line is its active call, from a table that says for each call state
 * which other states it displaces. ElectActiveCall starts from the choice the line already holds,
 * walks the slots and asks DisplacesActiveCall whether each one beats the choice so far. Both go
 * by the states and modes stored in the line, so these must be up to date before an election.
 */
#include "korvane/provider_tsp/active_call.h"

#include <algorithm>
#include <array>

namespace korvane::provider {
namespace {

using namespace tapi;

// A free slot as a state bit of its own, beside the LINECALLSTATE_ bits.
constexpr DWORD kFree = 0x80000000;
constexpr DWORD kHeldOrGone = LINECALLSTATE_ONHOLD | LINECALLSTATE_CONFERENCED |
                              LINECALLSTATE_ONHOLDPENDCONF | LINECALLSTATE_ONHOLDPENDTRANSFER |
                              LINECALLSTATE_DISCONNECTED;
constexpr DWORD kDialTone = kFree | LINECALLSTATE_IDLE | LINECALLSTATE_OFFERING |
                            LINECALLSTATE_ACCEPTED | kHeldOrGone | LINECALLSTATE_UNKNOWN;
// A state left out of a mask keeps its place against the rows using that mask. RINGBACK is not in
// kRingBack, so a BUSY slot cannot displace a RINGBACK one, while RINGBACK does displace BUSY.
constexpr DWORD kRingBack = kDialTone | LINECALLSTATE_DIALTONE | LINECALLSTATE_DIALING |
                            LINECALLSTATE_BUSY | LINECALLSTATE_SPECIALINFO |
                            LINECALLSTATE_PROCEEDING;
constexpr DWORD kEveryState = kRingBack | LINECALLSTATE_RINGBACK | LINECALLSTATE_CONNECTED;

struct Precedence {
  DWORD state;      // the state of the slot looked at
  DWORD displaces;  // the states of the current choice it takes the place of
  // The same state is displaced too, unless the current choice is in this mode (0: never).
  DWORD sameStateUnlessMode;
};

// Rows are found by state, so their order has no effect; the ranking lies in the masks alone.
// Among the held states ONHOLD beats ONHOLDPENDTRANSFER, then come ONHOLDPENDCONF, CONFERENCED and
// DISCONNECTED. Every row except the free one displaces kFree.
constexpr std::array<Precedence, 17> kPrecedence{{
    {kFree, 0, 0},
    {LINECALLSTATE_IDLE, kFree, 0},
    {LINECALLSTATE_OFFERING, kFree | LINECALLSTATE_IDLE | kHeldOrGone, LINEOFFERINGMODE_ACTIVE},
    {LINECALLSTATE_ACCEPTED, kFree | LINECALLSTATE_IDLE | LINECALLSTATE_OFFERING | kHeldOrGone, 0},
    {LINECALLSTATE_DIALTONE, kDialTone, 0},
    {LINECALLSTATE_DIALING, kDialTone | LINECALLSTATE_DIALTONE, 0},
    {LINECALLSTATE_RINGBACK, kRingBack, 0},
    {LINECALLSTATE_BUSY, kRingBack & ~LINECALLSTATE_BUSY, 0},
    {LINECALLSTATE_SPECIALINFO, kRingBack & ~(LINECALLSTATE_BUSY | LINECALLSTATE_SPECIALINFO), 0},
    {LINECALLSTATE_CONNECTED, kEveryState & ~LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED},
    {LINECALLSTATE_PROCEEDING, kDialTone | LINECALLSTATE_DIALTONE | LINECALLSTATE_DIALING, 0},
    {LINECALLSTATE_ONHOLD, kFree | LINECALLSTATE_IDLE | (kHeldOrGone & ~LINECALLSTATE_ONHOLD), 0},
    {LINECALLSTATE_CONFERENCED, kFree | LINECALLSTATE_IDLE | LINECALLSTATE_DISCONNECTED, 0},
    {LINECALLSTATE_ONHOLDPENDCONF,
     kFree | LINECALLSTATE_IDLE | LINECALLSTATE_CONFERENCED | LINECALLSTATE_DISCONNECTED, 0},
    {LINECALLSTATE_ONHOLDPENDTRANSFER,
     kFree | LINECALLSTATE_IDLE | LINECALLSTATE_CONFERENCED | LINECALLSTATE_ONHOLDPENDCONF |
         LINECALLSTATE_DISCONNECTED,
     0},
    {LINECALLSTATE_DISCONNECTED, kFree | LINECALLSTATE_IDLE, 0},
    {LINECALLSTATE_UNKNOWN,
     kFree | LINECALLSTATE_IDLE | LINECALLSTATE_OFFERING | LINECALLSTATE_ACCEPTED | kHeldOrGone, 0},
}};

// Gives the free marker a bit that the masks can hold; other states pass unchanged.
DWORD StateBit(DWORD state) { return state == kFreeCallSlot ? kFree : state; }

bool IsConfirmedConnected(DWORD state, DWORD mode) {
  return state == LINECALLSTATE_CONNECTED && mode == LINECONNECTEDMODE_CONFIRMED;
}

}  // namespace

bool DisplacesActiveCall(DWORD state, DWORD currentState, DWORD currentMode) {
  const DWORD bit = StateBit(state);
  const DWORD current = StateBit(currentState);
  const auto row = std::find_if(kPrecedence.begin(), kPrecedence.end(),
                                [bit](const Precedence& p) { return p.state == bit; });
  if (row == kPrecedence.end()) return false;  // a state TAPI does not know outranks nothing
  if (current == bit) {
    // With offers in slots 1 and 3, slot 3 takes over from slot 1 unless slot 1 is in
    // LINEOFFERINGMODE_ACTIVE.
    return row->sameStateUnlessMode != 0 && currentMode != row->sameStateUnlessMode;
  }
  return (row->displaces & current) != 0;
}

void ElectActiveCall(LINE_STRUCTURE& line, DWORD iClosed) {
  for (DWORD k = 0; k < MAX_CALLS; ++k) {
    const LONG choice = line.ActiveCall;
    // A choice outside the slot range is treated as a free slot, which a call in any state of the
    // table displaces.
    const bool named = choice >= 0 && choice < static_cast<LONG>(MAX_CALLS);
    const DWORD currentState = named ? line.dwCallState[choice] : kFreeCallSlot;
    const DWORD currentMode = named ? line.dwCallStateMode[choice] : 0;
    // No row displaces a confirmed connected call, so the remaining slots need no look.
    if (IsConfirmedConnected(currentState, currentMode)) break;
    if (DisplacesActiveCall(line.dwCallState[k], currentState, currentMode)) {
      line.ActiveCall = static_cast<LONG>(k);
    }
  }
  // With the closed slot already freed, it is still the choice only if no other slot had a call to
  // displace it.
  if (line.ActiveCall == static_cast<LONG>(iClosed)) line.ActiveCall = kNoCall;
}

}  // namespace korvane::provider
