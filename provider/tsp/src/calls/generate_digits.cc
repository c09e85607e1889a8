// TSPI_lineGenerateDigits: DTMF digits sent on a connected call. Synchronous: the end of the
// generation reaches TAPI as LINE_GENERATE with the end-to-end id, which the invoke table
// keeps in place of a request id.
#include "korvane/gen/operations.h"
#include "korvane/provider_requests/call_control_requests.h"
#include "korvane/provider_tsp/dial_string.h"
#include "korvane/provider_tsp/request_frame.h"
#include "korvane/provider_tsp/tspi_entry.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;

namespace {
constexpr std::string_view kFunction = "TSPI_lineGenerateDigits";
}  // namespace

extern "C" LONG TSPI_lineGenerateDigits(tapi::HDRVCALL hdCall, DWORD dwEndToEndID,
                                        DWORD dwDigitMode, tapi::LPCWSTR lpszDigits, DWORD) {
  TspiEntry entry(kFunction);
  const std::optional<CallSlotRef> call = FindCall(hdCall);
  if (!call) return TspiError(kFunction, 11, tapi::LINEERR_INVALCALLHANDLE);
  // Every tone mode is sent the same way; pulses the PBX cannot generate.
  if (dwDigitMode == tapi::LINEDIGITMODE_PULSE) {
    return TspiError(kFunction, 5, tapi::LINEERR_INVALDIGITMODE);
  }
  if (call->line->dwCallState[call->iCall] != tapi::LINECALLSTATE_CONNECTED) {
    return RefuseCallState(kFunction, 1, *call);
  }
  if (lpszDigits == nullptr) return 0;
  const std::string digits = FilterDialDigits(DialString(lpszDigits).View());
  DWORD dwSwitchID = 0;
  if (LONG refused = PassRequestGate(kFunction, call->iLine, &dwSwitchID); refused != 0) {
    return refused;
  }
  const SlotConnection connection(*call);
  const RequestRecord record{.operation = CSTA3V6::kGenerateDigits,
                             .dwRequestID = dwEndToEndID,
                             .dwLinePhone = call->iLine,
                             .synchronous = true};
  return SendRequest(kFunction, record, [&] {
    return C3_Send_CSTA_generateDigits(connection.device.c_str(), &connection.call, digits.c_str(),
                                       dwSwitchID);
  });
}
