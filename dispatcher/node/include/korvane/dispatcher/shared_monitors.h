// CSharedMonitors: a node object's shared device monitors. The PBX node runs one monitor
// per device (CMonitorConnector); every client monitoring the device shares it with a
// client monitor of its own (CClientMonitor: its cross reference, its filter). The first
// client's monitorStart goes to the node; joiners are answered at once and widen the
// node's filter; the last client's monitorStop goes to the node, once the node's result
// has named the monitor. Running monitors are found by the node's cross reference without
// a walk.
//
// Units to the node go through the node (INodeOutlet) on the client's turn, counted to the
// client whose request or end caused them; a client's request is answered on its own
// connection. A monitorStart still waiting in the dispatcher when its clients all go is
// taken back; a monitorStop still waiting when a client starts a monitor of the device is
// taken back, and the client joins the monitor the node still runs. A monitorStart the node
// does not answer within the invoke time-out fails to every client of the monitor. The node's walks
// cover every send: a client that goes meanwhile is closed when the walk ends, so no record here
// goes away under a loop over it.
//
// Thread rules: the node's loop thread only.
#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvane/dispatcher/invoke_connector.h"
#include "korvane/dispatcher/monitor_connector.h"
#include "korvane/dispatcher/node_outlet.h"

namespace CSTA3V6 {
class CSTAMsg;
}  // namespace CSTA3V6

namespace korvane::asn1 {
class AsnOcts;
}  // namespace korvane::asn1

namespace korvane::dispatcher {

class CXSocket;

class CSharedMonitors {
 public:
  using List = std::list<CMonitorConnector>;
  // Cross references end at this value, then start at 1.
  static constexpr std::int32_t kMaxCrossRef = 32767;

  explicit CSharedMonitors(INodeOutlet& node) : node_(node) {}
  CSharedMonitors(const CSharedMonitors&) = delete;
  CSharedMonitors& operator=(const CSharedMonitors&) = delete;

  // The dialling number by which a monitorStart names its device; empty when it names none.
  static std::string DeviceOf(const CSTA3V6::CSTAMsg& monitorStart);

  // ---- a client's requests (the invoke of `message` is the client's)
  void Start(CXSocket& client, CSTA3V6::CSTAMsg& message);
  void ChangeFilter(CXSocket& client, CSTA3V6::CSTAMsg& message);
  void Stop(CXSocket& client, CSTA3V6::CSTAMsg& message);
  // Every client monitor of the connection goes; the node's filter narrows, and a monitor
  // left without clients is stopped at the node.
  void RemoveClient(std::int32_t connection);

  // ---- the node's answers
  // The node's monitorStart result goes to the starting client under its own invoke id and
  // cross reference; a monitor whose clients all went meanwhile is stopped at the node under
  // the result's cross reference. False when no monitor waits for it.
  bool OnStartResult(CSTA3V6::CSTAMsg& message);
  // The node's error or reject of a monitorStart goes to every client monitor of the shared
  // monitor, each under its own invoke id, and the shared monitor goes; nothing when none
  // waits.
  void FailStart(CSTA3V6::CSTAMsg& message);
  // The node's monitorStop with that invoke id left the dispatcher: its monitor goes.
  void OnStopHanded(std::int32_t nodeInvokeId);
  // The units waiting in the dispatcher were dropped (the link went): the monitors whose
  // stop waited go.
  void OnWaitingUnitsDropped();
  // Every monitor whose monitorStart the node has not answered for `timeoutMs` at tick count
  // `now` goes; one record per client monitor of it (its invoke id, the start's node invoke
  // id, its connection, the start's tick count), to fail under the client's invoke id.
  std::vector<CInvokeConnector> TakeOverdueStarts(std::uint32_t now, std::uint32_t timeoutMs);
  // The monitorStarts of the connection that went to the node and wait for its answer.
  std::size_t StartsAwaitedBy(std::int32_t connection) const;

  // The running monitor with that node cross reference; null when none.
  CMonitorConnector* FindRunning(const asn1::AsnOcts& nodeCrossRef);
  CMonitorConnector* FindRunning(std::span<const std::uint8_t> nodeCrossRef);

  // 0 to 32767, then 1 again.
  std::int32_t GetNextCrossRef();
  // The next cross reference is 0 again.
  void RestartCrossRefs() { crossRefCounter_ = 0; }
  // Every record goes (the link's end: the node's monitors end with it).
  void Clear();
  // Every record goes but those marked to stop once started, whose stops the node's
  // results still send (the node's last client went; the link stays).
  void ClearKeepingStops();

  const List& Records() const { return connectors_; }

 private:
  struct Position {
    List::iterator connector;
    std::list<CClientMonitor>::iterator monitor;
  };
  // The connection's client monitor with that cross reference.
  std::optional<Position> FindClientMonitor(std::int32_t connection, const asn1::AsnOcts& crossRef);
  // The monitor whose monitorStart has that node invoke id; end() when none.
  List::iterator FindStarting(std::int32_t nodeInvokeId);
  // The combined filter to the node, counted to `connection`; deferred while its
  // monitorStart is pending.
  void SendFilterChange(CMonitorConnector& connector, std::int32_t connection);
  // The monitor has no client left (`connection` stopped it or went): the node stops it and
  // the connector goes, or stays while the stop waits in the dispatcher. A monitorStart
  // still waiting is taken back; one the node has while it is pending keeps the connector,
  // marked to stop once started.
  List::iterator StopAtNode(List::iterator connector, std::int32_t connection);
  // The monitor's filter change that may still wait is taken back.
  void TakeBackFilterChange(CMonitorConnector& connector);
  // The stop waiting for the node is taken back: the node's monitor runs on.
  bool CancelStop(CMonitorConnector& connector);
  // The start no longer awaits the node's answer.
  void EndStart(CMonitorConnector& connector);
  // The connector leaves the list and the index.
  List::iterator Erase(List::iterator at);

  INodeOutlet& node_;
  List connectors_;
  // The running monitors by the node's cross reference (octets as a string).
  std::unordered_map<std::string, CMonitorConnector*> byNodeCrossRef_;
  // The monitors whose stop waits in the dispatcher, by the stop's node invoke id.
  std::unordered_map<std::int32_t, List::iterator> byWaitingStop_;
  std::unordered_map<std::int32_t, std::size_t> startsByConnection_;
  std::int32_t crossRefCounter_ = 0;
};

}  // namespace korvane::dispatcher
