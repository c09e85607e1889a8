// CProtoService, of node_object.h: "IProtoService: life" (OnTimer), "supervision" and
// the private ReportTracerStatus.
// The node's per-second step: overdue requests failed, client heartbeats, the
// re-establishment of the link, the link's supervision, every client's own step; the link
// server's queue check and the tracer status report.
#include <string>

#include "korvane/codec.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/dispatcher/message_table.h"
#include "korvane/dispatcher/node_object.h"
#include "korvane/dispatcher/service_event.h"
#include "korvane/dispatcher/x_socket.h"
#include "korvane/gen/operations.h"
#include "korvane/link/asn1_connection.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/com.h"
#include "korvane/platform/event_log.h"
#include "korvane/privdata_items/vendor_private_data.h"

namespace korvane::dispatcher {

namespace units = codec::units;

namespace {

using namespace CSTA3V6;
using platform::EVENTLOG_ERROR_TYPE;
using platform::EVENTLOG_INFORMATION_TYPE;
using platform::EVENTLOG_SUCCESS;
using platform::EVENTLOG_WARNING_TYPE;

constexpr int kAbortSourceServiceProvider = 1;

// Numbers of queued messages. A warning needs a level above the limit; a level equal to it does
// not warn.
struct QueueThresholds {
  int current;
  int highWater;
};

// By link type: ISDN S0, serial, TCP/IP; none above.
std::optional<QueueThresholds> ThresholdsOf(std::int32_t linkType) {
  // Link type 5 gives 30 and 60, link type 9 gives 100 and 200. Negative types and those from 10
  // up have no limits, so CheckQueueFill never warns for them.
  if (linkType == 0) return QueueThresholds{50, 100};
  if (linkType >= 1 && linkType <= 8) return QueueThresholds{30, 60};
  if (linkType == 9) return QueueThresholds{100, 200};
  return std::nullopt;
}

// The tracer status element of an escape result: first in its first private data.
const privdata::PrivTracerStatusInfo* TracerStatusOf(const CSTAMsg& message) {
  const RORSapduSeq* part = message.rOSE->rors_apdu->rORSapduSeq;
  // The operation is tested before the cast, so only escape results are searched. Each further
  // step may find nothing, and null then means an ordinary result.
  if (part == nullptr || part->operation_value != CSTA3V6::kEscape) return nullptr;
  const auto* result = dynamic_cast<const EscapeResult*>(part->result);
  if (result == nullptr || result->choiceId != EscapeResult::extensionsCid) return nullptr;
  const auto* elements = privdata::FirstVendorElements(result->extensions);
  if (elements == nullptr) return nullptr;
  const auto* first = (*elements)[0];
  return first != nullptr
             ? first->Get<privdata::OfficePrivateDataElement::PrivTracerStatusInfoCid>()
             : nullptr;
}

}  // namespace

// The walk is opened first and spans all the steps, because several of them send to clients.
// Overdue requests are failed before the link is looked at, so they are answered on time whatever
// state the link is in.
void CProtoService::OnTimer(std::uint32_t /*tick*/) {
  CNodeClients::Walk walk(clients_);
  CheckInvokeTimeouts();
  registrations_.SendClientHeartbeats();
  // The count stops at 0. With a re-establishment period of 30, the block below runs on every
  // thirtieth tick; with a period of 0 it runs on each tick.
  if (linkState_.countdown > 0) --linkState_.countdown;
  if (linkState_.countdown == 0) {
    const std::string node = std::to_string(settings_.nodeNumber) + " " + settings_.nodeName;
    if (linkState_.retriesLeft == 0 && linkState_.reestablishing) {
      // The clients stay connected: the next client or series may bring the link.
      NodeTrace(": Did not get NodeConnect, Close() all Clients");
      clients_.ForEach([&](CXSocket& client) {
        client.SendCsta(units::Abort(kAbortSourceServiceProvider));
        LogServiceEvent(EVENTLOG_ERROR_TYPE, kCategoryLink, kEventLinkEstablishFailed,
                        ": CSTA-Link to node " + node + "  could not be established");
      });
      // With this cleared neither branch runs again when later periods end, so the clients are not
      // sent another abort until a new series sets it.
      linkState_.reestablishing = false;
    } else if (linkState_.retriesLeft > 0 && linkState_.reestablishing) {
      OpenNodeLink();
      // The text is put together after OpenNodeLink, so the number shown is the one that holds
      // after this attempt.
      LogServiceEvent(EVENTLOG_ERROR_TYPE, kCategoryLink, kEventLinkEstablishFailed,
                      ": CSTA-Link to node  " + node + " could not be established, " +
                          std::to_string(linkState_.retriesLeft) + " Retries left");
    }
    // The countdown is restarted whichever branch ran, and also when none did.
    linkState_.countdown = settings_.reestablishPeriod;
  }
  supervision_.CloseOverdueAbort();
  nodeRecords_.ReportLeftOut();
  door_.Records().ReportLeftOut();
  // The lock covers only the link's supervision and the clients' own steps; the steps above run
  // before this function takes it. Being declared after the walk, it is released before the walk
  // ends.
  std::lock_guard lock(lock_);
  supervision_.Supervise();
  clients_.ForEach([](CXSocket& client) { client.ClientTick(); });
}

// The heartbeat is noted before anything can return early, so it counts even where the connection
// offers no queue information.
void CProtoService::CheckQueueFill(std::int32_t /*value*/) {
  supervision_.OnNodeHeartbeat();
  link::IAsn1Connection* connection = linkClient_.GetConnection();
  if (connection == nullptr) return;
  // A successful query gives a reference that must be given back with Release at the end. The
  // early return below holds none.
  link::IQueueInfo* queue = nullptr;
  if (connection->QueryInterface(link::IID_IQueueInfo, reinterpret_cast<void**>(&queue)) !=
          platform::S_OK ||
      queue == nullptr) {
    return;
  }
  const std::optional<QueueThresholds> thresholds = ThresholdsOf(settings_.linkType);
  const std::string node =
      "Node: " + std::to_string(settings_.nodeNumber) + " " + settings_.nodeName;
  int level = 0;
  // The level is read even for a link type without limits; only the comparison is left out. For
  // link type 9 a level of 100 stays quiet and 101 warns.
  if (queue->GetQueueCurrentStatus(&level) == platform::S_OK && thresholds &&
      level > thresholds->current) {
    LogServiceEvent(EVENTLOG_WARNING_TYPE, kCategoryPerformance, kEventMessageQueue50,
                    node + " Message Queue contains Messages for appr.5 sec");
  }
  if (queue->GetQueueHighWaterMark(&level) == platform::S_OK && thresholds &&
      level > thresholds->highWater) {
    LogServiceEvent(EVENTLOG_WARNING_TYPE, kCategoryPerformance, kEventMessageQueue100,
                    node + " Message Queue contains Messages for appr. 10 sec");
  }
  // The reset makes the next mark cover only the time since this heartbeat. It happens whether or
  // not a warning was logged.
  queue->ResetQueueHighWaterMark();
  queue->Release();
}

// Both kinds of overdue request are taken out of their lists before a client is told. A node
// answer that comes later then finds no record, so the client does not get a second one.
void CProtoService::CheckInvokeTimeouts() {
  const std::uint32_t now = platform::TickCount();
  // Taken first: a client that goes while it is told takes its other records with it.
  const auto timeoutMs = static_cast<std::uint32_t>(settings_.invokeTimeoutMs);
  std::vector<CInvokeConnector> overdue = pending_.TakeOverdue(now, timeoutMs);
  // A monitorStart the node never answers fails to every client of its monitor, which goes:
  // the next client of the device starts afresh.
  for (CInvokeConnector& start : monitors_.TakeOverdueStarts(now, timeoutMs)) {
    // Starts live in the shared monitors and not among the forwarded requests. Put into the same
    // list, they are failed and logged by the same loop.
    overdue.push_back(start);
  }
  CNodeClients::Walk walk(clients_);
  for (const CInvokeConnector& failed : overdue) {
    SendToClient(failed.m_iConnection, units::UniversalError(failed.m_oClientInvokeID,
                                                             UniversalFailure::unspecifiedCid, 0));
    const std::string ids = "m_iConnection = " + std::to_string(failed.m_iConnection) +
                            ", m_oClientInvokeID = " + std::to_string(failed.m_oClientInvokeID) +
                            ", m_oNodeInvokeID = " + std::to_string(failed.m_oNodeInvokeID);
    // The tick counter is 32 bits wide and starts again at 0. A request made at 4294967000 and
    // found overdue at 5000 has waited 5296 ms, yet now is the smaller number. The client has been
    // told by this point; only the detailed trace and the service event are left out.
    if (now < failed.m_dwTickCount) {
      NodeTrace("ERROR: CstaTimeout " + ids);
      continue;
    }
    NodeTrace(": ERROR: CstaTimeout " + ids);
    const std::string ticks = ": ERROR: CstaTimeout TickCount = " + std::to_string(now) +
                              ", InvokeTickCount = " + std::to_string(failed.m_dwTickCount) +
                              ", CSTATimeOut [msec] = " + std::to_string(settings_.invokeTimeoutMs);
    NodeTrace(ticks);
    LogServiceEvent(EVENTLOG_INFORMATION_TYPE, kCategoryPerformance, kEventMessageLost, ticks);
  }
}

// Reports the first status that arrives while the flag is clear and ignores later ones. True means
// the result was a tracer status and was used.
bool CProtoService::ReportTracerStatus(const CSTAMsg& message) {
  const privdata::PrivTracerStatusInfo* status = TracerStatusOf(message);
  if (status == nullptr || linkState_.tracerStatusReported) return false;
  LogServiceEvent(EVENTLOG_SUCCESS, kCategoryLink, kEventLinkEstablished,
                  "Node: " + std::to_string(settings_.nodeNumber) + " " + settings_.nodeName +
                      ": Tracer Status Info: Max Queued Messages = " +
                      std::to_string(status->maxQueuedMessages) + " Present Queued Messages = " +
                      std::to_string(status->presentQueuedMessages) +
                      " Max Used CTI Tasks = " + std::to_string(status->maxUsedCtiTasks) +
                      " Present Used CTI Tasks = " + std::to_string(status->presentUsedCtiTasks) +
                      " Max Send Bytes = " + std::to_string(status->maxSendBytes) +
                      " Max Receive Bytes = " + std::to_string(status->maxReceiveBytes));
  // This request is not entered among the pending ones, so its result comes back through
  // RouteResult to this method. The flag set below keeps that result from causing another report
  // and another reset.
  SendToNode(units::QueueStatusReset(GetNextInvokeId()));
  linkState_.tracerStatusReported = true;
  return true;
}

}  // namespace korvane::dispatcher
