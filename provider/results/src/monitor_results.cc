// The results of monitoring and of the link's own requests: the monitor start with the
// device's initial queries, the filter change, the monitor stop, the heartbeat escape and the
// capability query.
#include <mutex>

#include "korvane/gen/operations.h"
#include "korvane/privdata_items/vendor_private_data.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_extension/extension_library.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/clock_wait.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/thread_timers.h"
#include "korvane/provider_link_setup/monitor_filter.h"
#include "korvane/provider_requests/device_requests.h"
#include "korvane/provider_results/result_handlers.h"
#include "phone_query_sequence.h"
#include "result_frame.h"

namespace korvane::provider {

using namespace CSTA3V6;

namespace {
// Goes into the RequestedFeature of the snapshot's entry, where the other queries sent from here
// leave 0.
constexpr DWORD kInitialStatusQuery = 0x100;
constexpr DWORD kPhoneConnected = 1;  // PHONESTATUSFLAGS_CONNECTED
// Two bits tested together: either one set in dwLineStates is enough to ask for the message
// waiting indicator.
constexpr DWORD kMessageWaitingStates = 0x30;
constexpr DWORD kForwardAddressState = 0x40;

// A null slot is a station whose line is not open. Lengths are compared before octets, so a
// reference that is only the beginning of another does not match. The search covers the stations
// of all nodes, and an empty reference matches an open line that has none yet.
bool HeldByAnOpenLine(const CstaIdentifier& crossRef) {
  const std::string_view wanted(reinterpret_cast<const char*>(crossRef.Octets()),
                                crossRef.Length());
  for (const auto& line : Core().LineTable) {
    if (line != nullptr && line->CrossRefID.size() == wanted.size() &&
        std::string_view(reinterpret_cast<const char*>(line->CrossRefID.data()),
                         line->CrossRefID.size()) == wanted) {
      return true;
    }
  }
  return false;
}

// The monitor the node started for a request nobody waits for: stopped once, unless an open
// line holds its cross reference; while that stop is pending the node's repetitions stop
// nothing more.
void StopUnheldMonitor(const codec::CSTAMsg& message, DWORD invokeId, DWORD s) {
  const auto* result = ResultOf<MonitorStartResult>(message);
  // The node number indexes ASN1Connector below, so it is checked first. An answer without a
  // MonitorStartResult names no monitor that could be stopped.
  if (result == nullptr || s >= kMaxNodes) return;
  const CstaIdentifier& crossRef = result->crossRefIdentifier;
  const std::string key(reinterpret_cast<const char*>(crossRef.Octets()), crossRef.Length());
  UnsolicitedAnswers& unsolicited = LinkLayer().ASN1Connector[s].Unsolicited();
  const char* what = "monitorStop sent";
  // The order of the tests matters: a stop goes out only when no line holds the reference and no
  // earlier stop for it is pending. Each branch leaves its outcome in the text for the trace.
  if (HeldByAnOpenLine(crossRef)) {
    what = "an open line holds its crossRefIdentifier, kept";
  } else if (unsolicited.StopPending(key)) {
    what = "its monitorStop is pending";
  } else if (const DWORD stopId = C3_Send_CSTA_Monitor_stop_cleanup(&crossRef, s); stopId != 0) {
    // The stop belongs to no line, hence kNoStation. StopStarted keeps the invoke ID with the
    // reference, and by that ID EndCleanupStop recognises the answer in
    // C3_OnROSE_result_MonitorStop.
    fill_invokeIDtable(stopId, CSTA3V6::kMonitorStop, 0, kNoStation, 0);
    unsolicited.StopStarted(key, stopId);
  } else {
    // An invoke ID of 0 means no request went out. No entry is filled and no stop is noted as
    // pending, so the next repetition tries again.
    what = "no monitorStop sent";
  }
  unsolicited.Trace(UnmatchedAnswer::kResult,
                    FormatText("\n\nXelt_3rd.TSP: C3_OnROSE_result_MonitorStart, invokeID = %lu, "
                               "no request pending, crossRefIdentifier %s: %s\n\n",
                               invokeId, HexText(key).c_str(), what));
}

// A missing result leaves the line's reference as it was. A reference that Assign refuses is only
// traced; the caller still goes on to the queries.
void TakeCrossReference(LINE_STRUCTURE& line, const MonitorStartResult* result) {
  if (result == nullptr) return;
  if (!line.CrossRefID.Assign(result->crossRefIdentifier.Octets(),
                              result->crossRefIdentifier.Length())) {
    DebugText(
        "\n\nXelt_3rd.TSP: ERROR, C3_OnROSE_result_MonitorStart, crossRefIdentifier of %lu "
        "octets not stored\n\n",
        static_cast<DWORD>(result->crossRefIdentifier.Length()));
  }
}

// Called only when the lines do not stay open. The application hears CONNECTED first, then
// INSERVICE and the address state from ReportInService, and last the phone's CONNECTED if the same
// station has an open phone.
void ReportMonitored(LINE_STRUCTURE& line, DWORD station, DWORD s) {
  line.bInService = 1;
  LineEvent(line, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_CONNECTED);
  ReportInService(line, station, "C3_OnROSE_result_MonitorStart", s);
  if (PHONE_STRUCTURE* phone = Core().PhoneTable[station].get()) {
    // Assigned, not added: this drops PHONESTATUSFLAGS_SUSPENDED left from an earlier sequence, so
    // the SuspendPhone of the queries that follow raises its event again.
    phone->dwStatusFlags = kPhoneConnected;
    PhoneEvent(*phone, tapi::PHONE_STATE, tapi::PHONESTATE_CONNECTED);
  }
}

// The sender returns the invoke ID, which RecordRequest files under the station; an ID of 0 leaves
// no entry behind.
void SendQuery(DWORD (*send)(const char*, DWORD), LONG operation, const std::string& device,
               DWORD station, DWORD s, DWORD feature = 0) {
  RecordRequest(send(device.c_str(), s), operation, 0, station, feature);
}

// Needs the line's CrossRefID to be in place, as the filter change names the monitor by it. The
// requests are sent one after another without waiting; their answers arrive in their own handlers.
void SendDeviceQueries(LINE_STRUCTURE& line, DWORD station, DWORD s) {
  const std::string device = StationNumber(station);
  // Skipped only in a multi-node system whose lines do not stay open.
  if (LinesStayOpen() || !IsMultiNodeSystem()) {
    SendQuery(&C3_Send_CSTA_getLogicalDeviceInformation, 201, device, station, s);
    SendQuery(&C3_Send_CSTA_getPhysicalDeviceInformation, 202, device, station, s);
  }
  SendQuery(&C3_Send_CSTA_Snapshot_device, CSTA3V6::kSnapshotDevice, device, station, s,
            kInitialStatusQuery);
  PHONE_STRUCTURE* phone = Core().PhoneTable[station].get();
  // The phone may be null here. MonitorFilter is read after the call, so the request carries the
  // filter as adjusted.
  if (AdjustMonitorFilterToStatusMessages(line, phone)) {
    const CstaIdentifier crossRefId(line.CrossRefID.data(), line.CrossRefID.size());
    RecordRequest(C3_Send_CSTA_change_MonitorFilter(&crossRefId, line.MonitorFilter, s),
                  CSTA3V6::kChangeMonitorFilter, 0, station, 0);
  }
  if ((line.dwAddressStates & kForwardAddressState) != 0) {
    SendQuery(&C3_Send_CSTA_getDoNotDisturb, 308, device, station, s);
    SendQuery(&C3_Send_CSTA_getForwarding, 309, device, station, s);
  }
  if ((line.dwLineStates & kMessageWaitingStates) != 0)
    SendQuery(&C3_Send_CSTA_getMessageWaitingIndicator, 267, device, station, s);
  if (phone != nullptr) SendInitialPhoneQueries(*phone, station, s);
}

}  // namespace

// Takes the answer in a fixed order: store the cross reference, report the line, release the
// entry, tell the extension library, send the queries. The lock is held throughout, so no other
// handler that takes it sees the line half set up.
void C3_OnROSE_result_MonitorStart(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  const DWORD invokeId = InvokeIdOf(message);
  // Must come before CheckResultEntry, which would treat the unused entry as an error and return
  // before the monitor could be stopped. The validity test protects the table index; an invalid ID
  // falls through and is dropped by CheckResultEntry.
  if (InvokeIdTable::IsValidId(invokeId) && !Core().InvokeIDtable[invokeId].bInUse) {
    StopUnheldMonitor(message, invokeId, dwSwitchID);
    return;
  }
  const auto checked =
      CheckResultEntry(message, "C3_OnROSE_result_MonitorStart", ResultObject::kLine);
  if (!checked) return;
  const DWORD station = checked->station;
  LINE_STRUCTURE& line = *Core().LineTable[station];
  const auto* result = ResultOf<MonitorStartResult>(message);
  TakeCrossReference(line, result);
  if (!LinesStayOpen()) ReportMonitored(line, station, dwSwitchID);
  // The station has been copied out, so the entry can be released before the queries fill entries
  // of their own.
  reset_invokeIDtable(checked->invokeId);
  // The library is called only with extended services on. Its failure is traced and does not hold
  // back the queries.
  if (Core().bExtendedServices &&
      !fn_xlt_MonitorStart(dwSwitchID, StationNumber(station), line.CrossRefID.data(),
                           line.CrossRefID.size())) {
    DebugText("\n\nXelt_3rd.TSP: ERROR, C3_OnROSE_result_MonitorStart, fn_xlt_MonitorStart\n\n");
  }
  SendDeviceQueries(line, station, dwSwitchID);
}

// Only the entry is released; the line is not touched, so the answer may arrive after the line has
// closed.
void C3_OnROSE_result_changeMonitorFilter(const codec::CSTAMsg& message, DWORD) {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  if (const auto checked = CheckResultEntry(message, "C3_OnROSE_result_changeMonitorFilter",
                                            ResultObject::kLineIndex)) {
    reset_invokeIDtable(checked->invokeId);
  }
}

void C3_OnROSE_result_MonitorStop(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  // Comes first because a cleanup stop was recorded with kNoStation and has no line for the
  // station check to find.
  if (EndCleanupStop(InvokeIdOf(message), dwSwitchID)) return;
  // The index alone is enough: the line may be closed by the time its monitor stop is answered,
  // and the station number below comes from the configuration.
  const auto checked =
      CheckResultEntry(message, "C3_OnROSE_result_MonitorStop", ResultObject::kLineIndex);
  if (!checked) return;
  reset_invokeIDtable(checked->invokeId);
  if (Core().bExtendedServices && !fn_xlt_MonitorStop(dwSwitchID, StationNumber(checked->station)))
    DebugText("\n\nXelt_3rd.TSP: ERROR, C3_OnROSE_result_MonitorStop, fn_xlt_MonitorStop\n\n");
}

void C3_OnROSE_result_getSwitchingFunctionCapabilities(const codec::CSTAMsg& message, DWORD) {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  // The entry is not tied to a station, so neither its range nor an open device is checked.
  if (const auto checked = CheckResultEntry(
          message, "C3_OnROSE_result_getSwitchingFunctionCapabilities", ResultObject::kEntryOnly)) {
    reset_invokeIDtable(checked->invokeId);
  }
}

void C3_OnROSE_result_Escape(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  const auto checked =
      CheckResultEntry(message, "C3_OnROSE_result_Escape", ResultObject::kEntryOnly);
  if (!checked) return;
  // Released before the contents are examined, so an answer that turns out not to be a heartbeat
  // does not keep its entry.
  reset_invokeIDtable(checked->invokeId);
  const auto* result = ResultOf<EscapeResult>(message);
  if (result == nullptr || result->choiceId != EscapeResult::extensionsCid) return;
  const privdata::OfficePrivateData* data = privdata::FirstVendorPrivateData(result->extensions);
  if (data == nullptr || data->choiceId != privdata::OfficePrivateData::ACLCid || !data->aclFrame)
    return;
  const privdata::ACL2& frame = *data->aclFrame;
  const auto* maint = frame.PayloadAs<privdata::MAINT>();
  // The null test stands before the read of MessageType. Application and Action are traced for
  // whatever is not a heartbeat.
  if (frame.Application != privdata::ACL2::MAINTApplication ||
      frame.Action != privdata::ACL2::AINFO || maint == nullptr ||
      maint->MessageType != privdata::MAINT::HeartbeatMessage) {
    DebugText("\n\nXelt_3rd.TSP: C3_OnROSE_result_Escape, application %lu, action %lu\n\n",
              frame.Application, frame.Action);
    return;
  }
  if (dwSwitchID >= kMaxNodes) return;
  LinkLayer().HeartbeatID[dwSwitchID] = maint->CrossRef;
  // The timer runs for the interval plus the time allowed for the answer: 30 s and 10 s give 40 s.
  // The sum is formed in 64 bits, since 4294967295 + 10 would wrap to 9 in a DWORD. An interval of
  // 0 removes the node's timer.
  if (Core().XeltCfg.dwCheckInterval > 0) {
    SetThreadTimer(TIMERMSG_HEARTBEAT + dwSwitchID,
                   SecondsToMilliseconds(std::uint64_t{Core().XeltCfg.dwCheckInterval} +
                                         Core().XeltCfg.dwCheckTimeOut));
  } else {
    DeleteThreadTimer(TIMERMSG_HEARTBEAT + dwSwitchID);
  }
}

}  // namespace korvane::provider
