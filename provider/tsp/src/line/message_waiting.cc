// TSPI_lineSetLineDevStatus: the message-waiting lamp of a station, the one line status an
// application may set. The setMessageWaitingIndicator result completes the request.
#include "korvane/gen/operations.h"
#include "korvane/provider_requests/device_requests.h"
#include "korvane/provider_tsp/handle_lookup.h"
#include "korvane/provider_tsp/request_frame.h"
#include "korvane/provider_tsp/tspi_entry.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;

namespace {

constexpr std::string_view kFunction = "TSPI_lineSetLineDevStatus";

}  // namespace

// Checks run from the handle over the status bit to the request gate, and only then is anything
// sent. A refusal at any step returns its error directly, without a request on its way.
extern "C" LONG TSPI_lineSetLineDevStatus(tapi::DRV_REQUESTID dwRequestID, tapi::HDRVLINE hdLine,
                                          DWORD dwStatusToChange, DWORD fStatus) {
  TspiEntry entry(kFunction);
  DWORD iLine = 0;
  if (LONG refused = FindStationLine(kFunction, hdLine, &iLine); refused != 0) return refused;
  // The value must be exactly the message-waiting flag; that flag combined with another one is
  // refused.
  if (dwStatusToChange != tapi::LINEDEVSTATUSFLAGS_MSGWAIT) {
    return TspiError(kFunction, 2, tapi::LINEERR_INVALPARAM);
  }
  DWORD dwSwitchID = 0;
  // The gate also supplies dwSwitchID, which is valid only after it returned 0.
  if (LONG refused = PassRequestGate(kFunction, iLine, &dwSwitchID); refused != 0) return refused;
  const std::string device = StationNumberOf(iLine);
  // The frame carries the request id and line index that the later result needs. The lambda
  // captures locals by reference, so SendRequest has to call it before returning.
  return SendRequest(kFunction, {CSTA3V6::kSetMessageWaitingIndicator, dwRequestID, iLine}, [&] {
    return C3_Send_CSTA_setMessageWaitingIndicator(device.c_str(), fStatus, dwSwitchID);
  });
}
