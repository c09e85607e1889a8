// TSPI_lineGetCallStatus, TSPI_lineGetCallAddressID and TSPI_lineSetAppSpecific: the small
// call functions that answer from, or write to, one call slot.
#include <algorithm>
#include <cstring>
#include <optional>

#include "korvane/provider_receive/event_conventions.h"
#include "korvane/provider_tsp/call_features.h"
#include "korvane/provider_tsp/call_lookup.h"
#include "korvane/provider_tsp/handle_lookup.h"
#include "korvane/provider_tsp/tspi_entry.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;

// Reads the slot without changing it; state, mode and features come from a single CallFeaturesOf
// result, so they agree with each other.
extern "C" LONG TSPI_lineGetCallStatus(tapi::HDRVCALL hdCall, tapi::LPLINECALLSTATUS lpCallStatus) {
  TspiEntry entry("TSPI_lineGetCallStatus");
  const std::optional<CallSlotRef> call = FindCall(hdCall);
  if (!call) return TspiError("TSPI_lineGetCallStatus", 1, tapi::LINEERR_INVALCALLHANDLE);
  if (lpCallStatus == nullptr) {
    return TspiError("TSPI_lineGetCallStatus", 2, tapi::LINEERR_INVALPOINTER);
  }
  // A fixed-size structure; the fields beyond dwTotalSize are TAPI's contract, as for the
  // other structures.
  tapi::LINECALLSTATUS* status = lpCallStatus;
  // dwTotalSize is the caller's input and must be set beforehand. The needed size is always the
  // full structure, and the used size is capped at the total the caller gave.
  status->dwNeededSize = sizeof(tapi::LINECALLSTATUS);
  status->dwUsedSize = std::min<DWORD>(status->dwTotalSize, sizeof(tapi::LINECALLSTATUS));
  const CallFeatures features = CallFeaturesOf(*call->line, call->iCall);
  status->dwCallState = features.state;
  status->dwCallStateMode = features.mode;
  status->dwCallFeatures = features.features;
  status->dwCallFeatures2 = features.features2;
  status->tStateEntryTime = call->line->tStateEntryTime[call->iCall];
  return 0;
}

// The address is 0 for every call, the same value TSPI_lineGetCallInfo reports. An unknown handle
// gives OPERATIONFAILED here, not INVALCALLHANDLE as in the neighbouring functions, and a null
// pointer is accepted with nothing written.
extern "C" LONG TSPI_lineGetCallAddressID(tapi::HDRVCALL hdCall, tapi::LPDWORD lpdwAddressID) {
  TspiEntry entry("TSPI_lineGetCallAddressID");
  if (!FindCall(hdCall)) {
    return TspiError("TSPI_lineGetCallAddressID", 1, tapi::LINEERR_OPERATIONFAILED);
  }
  if (lpdwAddressID != nullptr) *lpdwAddressID = 0;
  return 0;
}

// The value is stored before the event is raised, so an application that reacts by asking for the
// call info reads the new value.
extern "C" LONG TSPI_lineSetAppSpecific(tapi::HDRVCALL hdCall, DWORD dwAppSpecific) {
  TspiEntry entry("TSPI_lineSetAppSpecific");
  const std::optional<CallSlotRef> call = FindCall(hdCall);
  if (!call) return TspiError("TSPI_lineSetAppSpecific", 1, tapi::LINEERR_INVALCALLHANDLE);
  LINE_STRUCTURE& line = *call->line;
  line.dwAppSpecific[call->iCall] = dwAppSpecific;
  RaiseCallInfo(line, call->iCall, tapi::LINECALLINFOSTATE_APPSPECIFIC);
  return 0;
}
