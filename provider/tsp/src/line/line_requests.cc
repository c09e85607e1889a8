/*
 * Guards and sends requests that concern a line's monitor on the switch. CheckQueueForLine lets a
 * caller turn work away while a switch's queue is too full; the two monitor functions do not call
 * it themselves. Both take their data from the line's record in LineTable, send the request and
 * enter the returned invoke id in the invoke table together with the line index, which ties the
 * later answer to the line.
 */
#include "korvane/provider_tsp/line_requests.h"

#include <string>

#include "korvane/gen/operations.h"
#include "korvane/platform/event_log.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/queue_status.h"
#include "korvane/provider_requests/device_requests.h"
#include "korvane/provider_tsp/tspi_entry.h"

namespace korvane::provider {
namespace {}  // namespace

// Returns 0 below the limit and refuses from the limit upwards: with a limit of 80, 79 passes and
// 80 is refused. A limit of 0 refuses each request, since the percentage is unsigned.
LONG CheckQueueForLine(std::string_view function, DWORD dwSwitchID) {
  const DWORD percentage = GetQueueCurrentStatusPercentage(dwSwitchID);
  const DWORD limit = Core().XeltCfg.dwAsn1QueueMaxInvokePercentage;
  if (percentage < limit) return 0;
  // The function name becomes part of the format string, so it must not contain a percent sign.
  const std::string format =
      std::string(function) +
      ", dwSwitchID = %08lxH (%ld), QueueCurrentStatusPercentage = %lu >= %lu";
  const std::string text =
      FormatText(format.c_str(), dwSwitchID, static_cast<int>(dwSwitchID), percentage, limit);
  DebugText("\n\nXelt_3rd.TSP: WARNING, %s\n\n", text.c_str());
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_WARNING_TYPE, 6, 2015, text.c_str(),
                0, nullptr);
  return TspiError(function, 2015, tapi::LINEERR_REQUESTOVERRUN);
}

void StartLineMonitor(DWORD i, DWORD dwSwitchID) {
  const LINE_STRUCTURE* line = Core().LineTable[i].get();
  if (line == nullptr) return;
  const DWORD invokeId =
      C3_Send_CSTA_Monitor_start(Core().XeltCfg.szStationID[i], line->MonitorFilter, dwSwitchID);
  // An invoke id of 0 stands for no request to wait for, so no table entry is made.
  if (invokeId != 0) fill_invokeIDtable(invokeId, CSTA3V6::kMonitorStart, 0, i, 0, kLineRequest);
}

void StopLineMonitor(DWORD i, DWORD dwSwitchID) {
  const LINE_STRUCTURE* line = Core().LineTable[i].get();
  // Without a cross reference id there is no monitor to name in the request, so nothing is sent.
  // The id is only read here and stays in the record.
  if (line == nullptr || line->CrossRefID.size() == 0) return;
  const CstaIdentifier crossRefId(line->CrossRefID.data(), line->CrossRefID.size());
  const DWORD invokeId = C3_Send_CSTA_Monitor_stop(&crossRefId, dwSwitchID);
  if (invokeId != 0) fill_invokeIDtable(invokeId, CSTA3V6::kMonitorStop, 0, i, 0, kLineRequest);
}

}  // namespace korvane::provider
