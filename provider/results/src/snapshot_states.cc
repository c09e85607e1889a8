/*
 * Translates the call state of a snapshot item into a TAPI state and mode by means of two constant
 * tables, one for simple and one for compound states. MapSnapshotCallState picks the table by the
 * choice in the item; for compound states the slot's origin then picks the column. A row whose
 * state is kNoCall comes out as no value, which tells the caller to create no call. SaysCallIsGone
 * answers the narrower question whether the item explicitly reports a null call. Nothing here
 * keeps state, so the functions may be called in any order.
 */
#include "snapshot_states.h"

#include <span>

namespace korvane::provider {

using namespace CSTA3V6;
using tapi::DWORD;

namespace {

constexpr DWORD kNoCall = 0;  // no TAPI state: the item creates no call
constexpr DWORD kUnknown = tapi::LINECALLSTATE_UNKNOWN;

// A simple state already tells the direction, so one TAPI state per value is enough.
struct SimpleRow {
  std::int32_t value;
  TapiCallState tapi;
};

// A mode of 0 goes with the states that are given no mode here. ACTIVEHELD is TAPI's mode for a
// call the remote party holds, while ONHOLD is a call held at this end.
constexpr SimpleRow kSimpleStates[] = {
    {SimpleCallState::callNull, {kNoCall, 0}},
    {SimpleCallState::callPending, {tapi::LINECALLSTATE_DIALTONE, 0}},
    {SimpleCallState::callOriginated, {tapi::LINECALLSTATE_PROCEEDING, 0}},
    {SimpleCallState::callDelivered, {tapi::LINECALLSTATE_RINGBACK, 0}},
    {SimpleCallState::callDeliveredHeld,
     {tapi::LINECALLSTATE_CONNECTED, tapi::LINECONNECTEDMODE_ACTIVEHELD}},
    {SimpleCallState::callReceived, {tapi::LINECALLSTATE_OFFERING, tapi::LINEOFFERINGMODE_ACTIVE}},
    {SimpleCallState::callEstablished,
     {tapi::LINECALLSTATE_CONNECTED, tapi::LINECONNECTEDMODE_CONFIRMED}},
    {SimpleCallState::callEstablishedHeld,
     {tapi::LINECALLSTATE_CONNECTED, tapi::LINECONNECTEDMODE_ACTIVEHELD}},
    {SimpleCallState::callReceivedOnHold,
     {tapi::LINECALLSTATE_OFFERING, tapi::LINEOFFERINGMODE_ACTIVE}},
    {SimpleCallState::callEstablishedOnHold, {tapi::LINECALLSTATE_ONHOLD, 0}},
    {SimpleCallState::callQueued, {tapi::LINECALLSTATE_RINGBACK, 0}},
    {SimpleCallState::callQueuedHeld,
     {tapi::LINECALLSTATE_CONNECTED, tapi::LINECONNECTEDMODE_ACTIVEHELD}},
    {SimpleCallState::callFailed, {tapi::LINECALLSTATE_DISCONNECTED, 0}},
    {SimpleCallState::callFailedHeld, {tapi::LINECALLSTATE_BUSY, 0}},
};

// By the slot's origin: outbound, inbound, any other.
struct CompoundRow {
  std::int32_t local;
  TapiCallState outbound, inbound, other;
};

// Shared by the alerting and queued rows, which therefore map alike.
constexpr TapiCallState kAlertingOut{tapi::LINECALLSTATE_RINGBACK, 0};
constexpr TapiCallState kAlertingIn{tapi::LINECALLSTATE_OFFERING, tapi::LINEOFFERINGMODE_ACTIVE};
constexpr TapiCallState kUnknownState{kUnknown, 0};

// Origin matters only for alerting, queued and fail; the other rows repeat one state in all three
// columns. A failed call is BUSY only when outbound.
constexpr CompoundRow kCompoundStates[] = {
    {LocalConnectionState::null, {kNoCall, 0}, {kNoCall, 0}, {kNoCall, 0}},
    {LocalConnectionState::initiated,
     {tapi::LINECALLSTATE_DIALTONE, 0},
     {tapi::LINECALLSTATE_DIALTONE, 0},
     {tapi::LINECALLSTATE_DIALTONE, 0}},
    {LocalConnectionState::alerting, kAlertingOut, kAlertingIn, kUnknownState},
    {LocalConnectionState::connected,
     {tapi::LINECALLSTATE_CONNECTED, tapi::LINECONNECTEDMODE_CONFIRMED},
     {tapi::LINECALLSTATE_CONNECTED, tapi::LINECONNECTEDMODE_CONFIRMED},
     {tapi::LINECALLSTATE_CONNECTED, tapi::LINECONNECTEDMODE_CONFIRMED}},
    {LocalConnectionState::hold, kUnknownState, kUnknownState, kUnknownState},
    {LocalConnectionState::queued, kAlertingOut, kAlertingIn, kUnknownState},
    {LocalConnectionState::fail, {tapi::LINECALLSTATE_BUSY, 0}, kUnknownState, kUnknownState},
};

// Turns the table's kNoCall marker into an empty optional, so the marker does not reach a call
// slot as a state.
std::optional<TapiCallState> Call(TapiCallState state) {
  if (state.state == kNoCall) return std::nullopt;
  return state;
}

std::optional<TapiCallState> MapSimple(std::int32_t value) {
  for (const SimpleRow& row : kSimpleStates) {
    if (row.value == value) return Call(row.tapi);
  }
  // A value outside the table still stands for a call, so it becomes UNKNOWN. MapCompound gives
  // none in that case.
  return kUnknownState;
}

// Only the first entry of the list, the local one, is used; the states of other parties are
// ignored. For alerting, an outbound origin gives RINGBACK and an inbound one OFFERING.
std::optional<TapiCallState> MapCompound(const asn1::AsnList<LocalConnectionState>* states,
                                         DWORD origin) {
  if (states == nullptr || states->Count() < 1 || (*states)[0] == nullptr) return std::nullopt;
  const std::int32_t local = *(*states)[0];
  for (const CompoundRow& row : kCompoundStates) {
    if (row.local != local) continue;
    if (origin == tapi::LINECALLORIGIN_OUTBOUND) return Call(row.outbound);
    if (origin == tapi::LINECALLORIGIN_INBOUND) return Call(row.inbound);
    return Call(row.other);
  }
  return std::nullopt;
}

}  // namespace

std::optional<TapiCallState> MapSnapshotCallState(const CallState& callState, DWORD origin) {
  switch (callState.choiceId) {
    case CallState::compoundCallStateCid:
      return MapCompound(callState.compoundCallState, origin);
    case CallState::simpleCallStateCid:
      // A missing simple value or another kind of state yields an UNKNOWN call, not none.
      if (callState.simpleCallState == nullptr) return kUnknownState;
      return MapSimple(*callState.simpleCallState);
    default:
      return kUnknownState;
  }
}

// A missing state, an empty list or a null first entry is not taken as gone, since the caller
// idles calls on true.
bool SaysCallIsGone(const CallState* callState) {
  if (callState == nullptr) return false;
  if (callState->choiceId == CallState::compoundCallStateCid) {
    const auto* states = callState->compoundCallState;
    return states != nullptr && states->Count() > 0 && (*states)[0] != nullptr &&
           std::int32_t{*(*states)[0]} == LocalConnectionState::null;
  }
  return callState->choiceId == CallState::simpleCallStateCid &&
         callState->simpleCallState != nullptr &&
         std::int32_t{*callState->simpleCallState} == SimpleCallState::callNull;
}

}  // namespace korvane::provider
