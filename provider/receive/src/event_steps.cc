#include "korvane/provider_receive/event_steps.h"

#include <algorithm>
#include <cstring>

#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_requests/call_search.h"

namespace korvane::provider {

using namespace CSTA3V6;

namespace {

constexpr std::int64_t kEventReportOperation = 21;

bool SameId(const OctetField<8>& lineId, const MonitorCrossRefID& eventId) {
  return !lineId.empty() && lineId.size() == eventId.Length() &&
         std::memcmp(lineId.data(), eventId.Octets(), lineId.size()) == 0;
}

}  // namespace

const CSTAEventReportArgument* EventReportOf(const codec::CSTAMsg& message) {
  if (message.choiceId != CSTAMsg::rOSECid || message.rOSE == nullptr ||
      message.rOSE->choiceId != ROSEapdus::roiv_apduCid || message.rOSE->roiv_apdu == nullptr) {
    return nullptr;
  }
  const ROIVapdu& invoke = *message.rOSE->roiv_apdu;
  if (static_cast<std::int64_t>(invoke.operation_value) != kEventReportOperation) return nullptr;
  return dynamic_cast<const CSTAEventReportArgument*>(invoke.argument);
}

DWORD FindEventLine(const MonitorCrossRefID& crossRefId, DWORD dwSwitchID) {
  const DWORD stations = std::min<DWORD>(XeltCfg.dwNumStations, kMaxStations);
  for (DWORD i = 0; i < stations; ++i) {
    const LINE_STRUCTURE* line = LineTable[i].get();
    if (line == nullptr) continue;
    const DWORD lineSwitch = SwitchOfStation(i);
    if (lineSwitch != dwSwitchID && lineSwitch != kNoSwitch) continue;
    if (SameId(line->CrossRefID, crossRefId)) return i;
  }
  return kNoStation;
}

DWORD FindCallSlot(DWORD iLine, const ConnectionID* connection) {
  return connection == nullptr ? MAX_CALLS : C3_SearchExistingCall(iLine, connection, 0);
}

}  // namespace korvane::provider
