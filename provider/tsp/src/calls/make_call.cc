// TSPI_lineMakeCall and TSPI_lineDial: a makeCall from the station to the destination. The
// make call first waits, with the lock released, until its line is monitored and queried,
// and reserves the lowest free call slot, where the PBX's first event of the call finds
// TAPI's handle.
#include <algorithm>
#include <array>

#include "consultation_params.h"
#include "korvane/gen/operations.h"
#include "korvane/platform/recursive_lock.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/requested_features.h"
#include "korvane/provider_link/clock_wait.h"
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

constexpr std::string_view kMakeCall = "TSPI_lineMakeCall";
constexpr std::string_view kDial = "TSPI_lineDial";
constexpr int kMaxPauses = 200;
constexpr std::uint64_t kPauseMilliseconds = 50;
constexpr std::uint64_t kDialPauseMilliseconds = 250;
constexpr DWORD kAllowedCallParamFlags = tapi::LINECALLPARAMFLAGS_IDLE |
                                         tapi::LINECALLPARAMFLAGS_BLOCKID |
                                         tapi::LINECALLPARAMFLAGS_ORIGOFFHOOK;

// States of another call in which the line cannot start a new one; a held call does not
// block, so a second call can be made while the first waits.
constexpr DWORD kBlockingMakeCall =
    tapi::LINECALLSTATE_OFFERING | tapi::LINECALLSTATE_DIALTONE | tapi::LINECALLSTATE_BUSY |
    tapi::LINECALLSTATE_SPECIALINFO | tapi::LINECALLSTATE_CONNECTED |
    tapi::LINECALLSTATE_PROCEEDING | tapi::LINECALLSTATE_CONFERENCED |
    tapi::LINECALLSTATE_ONHOLDPENDCONF | tapi::LINECALLSTATE_ONHOLDPENDTRANSFER |
    tapi::LINECALLSTATE_DISCONNECTED;
// States of a call on which more digits can be dialled.
constexpr DWORD kDialable = tapi::LINECALLSTATE_DIALTONE | tapi::LINECALLSTATE_DIALING |
                            tapi::LINECALLSTATE_RINGBACK | tapi::LINECALLSTATE_BUSY |
                            tapi::LINECALLSTATE_SPECIALINFO | tapi::LINECALLSTATE_CONNECTED |
                            tapi::LINECALLSTATE_PROCEEDING;

bool IsSameOpen(DWORD iLine, std::uint64_t openSerial) {
  return Core().LineTable[iLine] && Core().LineTable[iLine]->openSerial == openSerial;
}

// Up to 200 pauses of 50 ms with the lock fully released, while the same open of the line
// still waits for what `ready` tells.
template <typename Ready>
void PauseUntil(DWORD iLine, std::uint64_t openSerial, Ready ready) {
  for (int pause = 0;
       pause < kMaxPauses && IsSameOpen(iLine, openSerial) && !ready(*Core().LineTable[iLine]);
       ++pause) {
    platform::ScopedFullRelease released(Core().CRITICALSECTIONFORALLTSPIAPI);
    PumpMessagesFor(kPauseMilliseconds);
  }
}

// The makeCall from station i to the destination's dial digits, after the gate.
LONG SendMakeCall(std::string_view function, DWORD dwRequestID, DWORD iLine,
                  const std::string& called, DWORD feature) {
  DWORD dwSwitchID = 0;
  if (LONG refused = PassRequestGate(function, iLine, &dwSwitchID); refused != 0) return refused;
  const std::string station = StationNumberOf(iLine);
  return SendRequest(function, {CSTA3V6::kMakeCall, dwRequestID, iLine, feature}, [&] {
    return C3_Send_CSTA_Make_call(station.c_str(), called.c_str(), dwSwitchID);
  });
}

}  // namespace
}  // namespace korvane::provider

extern "C" LONG TSPI_lineMakeCall(tapi::DRV_REQUESTID dwRequestID, tapi::HDRVLINE hdLine,
                                  tapi::HTAPICALL htCall, tapi::LPHDRVCALL lphdCall,
                                  tapi::LPCWSTR lpszDestAddress, DWORD,
                                  tapi::LPLINECALLPARAMS const lpCallParams) {
  TspiEntry entry(kMakeCall);
  DWORD i = 0;
  if (LONG refused = FindStationLine(kMakeCall, hdLine, &i); refused != 0) return refused;
  // A phase-II node brings no cross reference: waiting for one would only take 10 s.
  if (!PhaseThreeCsta()) return TspiError(kMakeCall, 42, tapi::LINEERR_OPERATIONUNAVAIL);

  const std::uint64_t openSerial = Core().LineTable[i]->openSerial;
  PauseUntil(i, openSerial, [](const LINE_STRUCTURE& line) { return line.CrossRefID.size() != 0; });
  PauseUntil(i, openSerial, [](const LINE_STRUCTURE& line) { return line.bInitialQueryDone != 0; });
  if (!IsSameOpen(i, openSerial)) return TspiError(kMakeCall, 43, tapi::LINEERR_RESOURCEUNAVAIL);
  LINE_STRUCTURE& line = *Core().LineTable[i];
  if (line.CrossRefID.size() == 0) return TspiError(kMakeCall, 42, tapi::LINEERR_RESOURCEUNAVAIL);

  const DialString destination(lpszDestAddress);
  const DWORD iCall = FirstFreeCallSlot(line);
  if (iCall == MAX_CALLS) return RefuseNoFreeCallSlot(kMakeCall, i);
  if (OtherCallInStates(line, iCall, kBlockingMakeCall)) {
    return TspiError(kMakeCall, 4, tapi::LINEERR_RESOURCEUNAVAIL);
  }
  if (lpszDestAddress != nullptr) {
    if (LONG refused = IsDialableAddress(destination); refused != 0) {
      return TspiError(kMakeCall, 6, refused);
    }
  }
  if (LONG refused = CheckConsultationParams(kMakeCall, line, lpCallParams, kAllowedCallParamFlags);
      refused != 0) {
    return refused;
  }
  ReserveCallSlot(line, iCall, htCall, tapi::LINECALLORIGIN_OUTBOUND, lphdCall, dwRequestID);
  line.bPartialDial = destination.EndsPartial() ? 1 : 0;
  return KeepReservationsIfSent(
      line, dwRequestID,
      SendMakeCall(kMakeCall, dwRequestID, i, FilterDialDigits(destination.View()),
                   kLineMakeCallFeature));
}

extern "C" LONG TSPI_lineDial(tapi::DRV_REQUESTID dwRequestID, tapi::HDRVCALL hdCall,
                              tapi::LPCWSTR lpszDestAddress, DWORD) {
  TspiEntry entry(kDial);
  // The pause keeps the lock: digits dialled in quick succession reach the PBX apart.
  PumpMessagesFor(kDialPauseMilliseconds);
  const std::optional<CallSlotRef> call = FindCall(hdCall);
  if (!call) return TspiError(kDial, 11, tapi::LINEERR_INVALCALLHANDLE);
  const DialString destination(lpszDestAddress);
  LINE_STRUCTURE& line = *call->line;
  if (!IsCallInStates(line.dwCallState[call->iCall], kDialable))
    return RefuseCallState(kDial, 1, *call);
  if (line.ActiveCall != static_cast<LONG>(call->iCall)) {
    return TspiError(kDial, 4, tapi::LINEERR_INVALCALLHANDLE);
  }
  if (LONG refused = IsDialableAddress(destination); refused != 0) {
    return TspiError(kDial, 2, refused);
  }
  line.bPartialDial = destination.EndsPartial() ? 1 : 0;
  return SendMakeCall(kDial, dwRequestID, call->iLine, FilterDialDigits(destination.View()),
                      kLineDialFeature);
}
