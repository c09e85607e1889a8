// TSPI_linePickup takes a call ringing elsewhere to the station (from a number, or from the
// station's pickup group); TSPI_lineRedirect sends an offered call on to another
// destination, through the switch of the call's partner when it has one.
#include "korvane/gen/operations.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_requests/call_control_requests.h"
#include "korvane/provider_tsp/dial_string.h"
#include "korvane/provider_tsp/request_frame.h"
#include "korvane/provider_tsp/tspi_entry.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;

namespace korvane::provider {
namespace {

constexpr std::string_view kPickup = "TSPI_linePickup";
constexpr std::string_view kRedirect = "TSPI_lineRedirect";
// The country code by which an application asks the PBX to redirect with its option set.
constexpr DWORD kRedirectOptionCountryCode = 0x80000000;
constexpr std::uint8_t kRedirectOption = 1;

// A call of one of these states on the line keeps it from picking up another; calls still
// being set up or held do not.
constexpr DWORD kBlockingPickup =
    tapi::LINECALLSTATE_OFFERING | tapi::LINECALLSTATE_BUSY | tapi::LINECALLSTATE_SPECIALINFO |
    tapi::LINECALLSTATE_CONNECTED | tapi::LINECALLSTATE_PROCEEDING |
    tapi::LINECALLSTATE_CONFERENCED | tapi::LINECALLSTATE_ONHOLDPENDCONF |
    tapi::LINECALLSTATE_ONHOLDPENDTRANSFER | tapi::LINECALLSTATE_DISCONNECTED;

bool IsMultiNodeType() { return Core().XeltCfg.dwSystem == 3 || Core().XeltCfg.dwSystem == 5; }

}  // namespace
}  // namespace korvane::provider

extern "C" LONG TSPI_linePickup(tapi::DRV_REQUESTID dwRequestID, tapi::HDRVLINE hdLine, DWORD,
                                tapi::HTAPICALL htCall, tapi::LPHDRVCALL lphdCall,
                                tapi::LPCWSTR lpszDestAddress, tapi::LPCWSTR) {
  TspiEntry entry(kPickup);
  DWORD i = 0;
  if (LONG refused = FindStationLine(kPickup, hdLine, &i); refused != 0) return refused;
  LINE_STRUCTURE& line = *Core().LineTable[i];
  const DWORD iCall = FirstFreeCallSlot(line);
  if (iCall == MAX_CALLS) return RefuseNoFreeCallSlot(kPickup, i);
  if (OtherCallInStates(line, iCall, kBlockingPickup)) {
    return TspiError(kPickup, 4, tapi::LINEERR_RESOURCEUNAVAIL);
  }
  ReserveCallSlot(line, iCall, htCall, tapi::LINECALLORIGIN_INBOUND, lphdCall, dwRequestID);
  DWORD dwSwitchID = 0;
  if (LONG refused = PassRequestGate(kPickup, i, &dwSwitchID); refused != 0)
    return KeepReservationsIfSent(line, dwRequestID, refused);

  // Letters only, or nothing, leave no number to pick up from: the group's call is taken.
  const std::string from = FilterDialDigits(DialString(lpszDestAddress).View());
  const std::string station = StationNumberOf(i);
  const LONG operation = from.empty() ? CSTA3V6::kGroupPickupCall : CSTA3V6::kDirectedPickupCall;
  const LONG result = SendRequest(kPickup, {operation, dwRequestID, i}, [&] {
    return from.empty() ? C3_Send_CSTA_groupPickupCall(station.c_str(), dwSwitchID)
                        : C3_Send_CSTA_directedPickupCall(station.c_str(), nullptr, from.c_str(),
                                                          dwSwitchID);
  });
  return KeepReservationsIfSent(line, dwRequestID, result);
}

extern "C" LONG TSPI_lineRedirect(tapi::DRV_REQUESTID dwRequestID, tapi::HDRVCALL hdCall,
                                  tapi::LPCWSTR lpszDestAddress, DWORD dwCountryCode) {
  TspiEntry entry(kRedirect);
  const std::optional<CallSlotRef> call = FindCall(hdCall);
  if (!call) return TspiError(kRedirect, 11, tapi::LINEERR_INVALCALLHANDLE);
  const DialString destination(lpszDestAddress);
  // Whatever keeps the destination from being dialled, it is not an address to redirect to.
  if (IsDialableAddress(destination) != 0) {
    return TspiError(kRedirect, 1, tapi::LINEERR_INVALADDRESS);
  }
  const std::string newDestination = FilterDialDigits(destination.View());
  const LINE_STRUCTURE& line = *call->line;
  if (line.dwCallState[call->iCall] != tapi::LINECALLSTATE_OFFERING) {
    return RefuseCallState(kRedirect, 3, *call);
  }
  RequestTarget target;
  if (LONG refused = PassPartnerGate(kRedirect, *call, &target); refused != 0) return refused;
  const std::string deviceText =
      IsMultiNodeType() ? std::string(line.szFirstDestinationCallNumber[call->iCall].View())
                        : std::string();
  const std::uint8_t option = dwCountryCode == kRedirectOptionCountryCode ? kRedirectOption : 0;
  return SendRequest(kRedirect, {CSTA3V6::kDeflectCall, dwRequestID, call->iLine}, [&] {
    return C3_Send_CSTA_deflectCall(target.device.c_str(), &target.call, newDestination.c_str(),
                                    target.dwSwitchID, deviceText.c_str(), option);
  });
}
