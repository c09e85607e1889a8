// TSPI_lineSetCallData: the application's call data, kept provider-wide by the call's key
// (call_data_lookup.h) so that every line that sees the call reports it. Nothing is sent:
// the request completes before the function returns.
#include <cstring>
#include <new>
#include <optional>

#include "korvane/provider/call_id.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_receive/event_conventions.h"
#include "korvane/provider_tsp/call_data_lookup.h"
#include "korvane/provider_tsp/call_lookup.h"
#include "korvane/provider_tsp/handle_lookup.h"
#include "korvane/provider_tsp/tspi_entry.h"

using korvane::tapi::DWORD;
using korvane::tapi::LONG;
using namespace korvane::provider;
namespace tapi = korvane::tapi;

namespace korvane::provider {
namespace {

constexpr std::string_view kFunction = "TSPI_lineSetCallData";

// The record is replaced: the old one goes first, whether or not the new one can be made.
LONG StoreCallData(std::span<const std::uint8_t> key, const void* data, DWORD size) {
  std::lock_guard nested(Core().CRITICALSECTIONFORALLTSPIAPI);
  if (auto old = FindCallData(key); old != Core().globalcall_clist_all_nodes.end()) {
    Core().globalcall_clist_all_nodes.erase(old);
  }
  if (size == 0) return 0;
  GLOBALCALL_CLIST_ENTRY record;
  record.CallLinkageID.Assign(key);
  record.lpCallData.reset(new (std::nothrow) std::uint8_t[size]);
  if (!record.lpCallData) return TspiError(kFunction, 3, tapi::LINEERR_NOMEM);
  std::memcpy(record.lpCallData.get(), data, size);
  record.dwCallDataSize = size;
  record.bValidCallData = 1;
  Core().globalcall_clist_all_nodes.push_front(std::move(record));
  return 0;
}

// LINE_CALLINFO CALLDATA on every open station line for each used slot of the same call.
void ReportCallData(DWORD callId) {
  for (DWORD i = 0; i < kMaxStations; ++i) {
    LINE_STRUCTURE* line = Core().LineTable[i].get();
    if (line == nullptr) continue;
    for (DWORD k = 0; k < MAX_CALLS; ++k) {
      if (line->dwCallState[k] == kFreeCallSlot || callID2dw(line->CallID[k]) != callId) continue;
      RaiseCallInfo(*line, k, tapi::LINECALLINFOSTATE_CALLDATA);
    }
  }
}

}  // namespace
}  // namespace korvane::provider

extern "C" LONG TSPI_lineSetCallData(tapi::DRV_REQUESTID dwRequestID, tapi::HDRVCALL hdCall,
                                     tapi::LPVOID lpCallData, DWORD dwSize) {
  TspiEntry entry(kFunction);
  const std::optional<CallSlotRef> call = FindCall(hdCall);
  if (!call) return TspiError(kFunction, 11, tapi::LINEERR_INVALCALLHANDLE);
  if (dwSize != 0 && lpCallData == nullptr)
    return TspiError(kFunction, 0, tapi::LINEERR_INVALPARAM);
  if (dwSize > kMaxCallDataSize) return TspiError(kFunction, 1, tapi::LINEERR_NOMEM);
  if (!CheckStationSwitch(kFunction, call->iLine)) {
    return TspiError(kFunction, 2, tapi::LINEERR_OPERATIONFAILED);
  }
  const LINE_STRUCTURE& line = *call->line;
  if (LONG refused = StoreCallData(CallDataKeyOf(line, call->iCall), lpCallData, dwSize);
      refused != 0) {
    return refused;
  }
  ReportCallData(callID2dw(line.CallID[call->iCall]));
  if (Core().lpfnCompletionProc != nullptr) Core().lpfnCompletionProc(dwRequestID, 0);
  return static_cast<LONG>(dwRequestID);
}
