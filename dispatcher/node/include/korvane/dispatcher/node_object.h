// CProtoService: the dispatcher's object for one PBX node. It owns the CSTA link to the
// node (through its link client), the TCP listener on which the node's clients connect,
// the client connections (CXSocket) and the bookkeeping that ties client requests to the
// node.
//
// Life of the link: the node opens its listener at start; the first client that connects
// makes a link attempt and starts a series of attempts, which the per-second step goes on
// with, one per re-establish period. Once the link is up the node sends its association
// request; the node's accepting association response brings the association up and gives
// every waiting client its own; the node's first systemStatus makes the link established
// and polls every client once. A lost link aborts and drops every client, unless a series
// of attempts is under way. A refusing association response is no association: the link
// is closed as a heartbeat time-out closes it, and the series goes on.
//
// Clients: the connections (CNodeClients) are kept newest first and found by their
// number; one that ends is destroyed by a task posted to the loop, and one whose send
// fails inside a walk over the node's lists is closed when the walk ends.
//
// Parts: the client list (CNodeClients), the pending requests (CPendingInvokes), the
// shared monitors (CSharedMonitors), the client registrations (CClientRegistrations), the
// link's supervision (CLinkSupervision), the units waiting for the link
// (CNodeRequestQueue) and the listener own their state; the node keeps the link, its
// settings (NodeSettings) and where the link stands (NodeLinkState), the two dispatch
// switches (what the node sends, what a client asks) and gives its parts their sends
// through INodeOutlet. Each source file of the node names at its top the sections below
// it implements.
//
// Traces: node lines ("\nQVR.Node: <number> <name>: <text>\n") while the trace flag is
// on; every unit to and from the node as hex (passwords masked) and as text, both made
// only while the flag is on. Events go to the "QVRService" log.
//
// Thread rules: everything runs on the loop the node was made on (the dispatcher's loop);
// the link object delivers its events there.
#pragma once

#include <asio/ip/tcp.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/dispatcher/cb3_asn1_connector.h"
#include "korvane/dispatcher/client_door.h"
#include "korvane/dispatcher/client_registrations.h"
#include "korvane/dispatcher/invoke_connector.h"
#include "korvane/dispatcher/link_supervision.h"
#include "korvane/dispatcher/monitor_connector.h"
#include "korvane/dispatcher/node_clients.h"
#include "korvane/dispatcher/node_link_events.h"
#include "korvane/dispatcher/node_link_state.h"
#include "korvane/dispatcher/node_outlet.h"
#include "korvane/dispatcher/node_request_queue.h"
#include "korvane/dispatcher/node_settings.h"
#include "korvane/dispatcher/peer_event_limit.h"
#include "korvane/dispatcher/pending_invokes.h"
#include "korvane/dispatcher/proto_service.h"
#include "korvane/dispatcher/shared_monitors.h"
#include "korvane/platform/event_loop.h"
#include "korvane/platform/message_target.h"

namespace CSTA3V6 {
class CSTAMsg;
class AARE_apdu;
class ROSEapdus;
}  // namespace CSTA3V6

namespace korvane::dispatcher {

class CXSocket;
class CEventFanOut;

class CProtoService final : public IProtoService, public INodeLinkEvents {
 public:
  // Node invoke ids and monitor cross references end at this value, then start at 1.
  static constexpr std::int32_t kMaxInvokeId = CPendingInvokes::kMaxInvokeId;
  static constexpr std::int32_t kMaxConnectionIndex = CNodeClients::kMaxConnectionIndex;
  static constexpr std::int32_t kMinInvokeTimeoutSeconds = 5;
  // Link attempts in a series.
  static constexpr std::int32_t kAttemptsPerSeries = 3;
  // Units one client may have on their way to the node; more are refused as resource busy.
  static constexpr std::size_t kDefaultMaxPendingPerClient =
      NodeSettings::kDefaultMaxPendingPerClient;
  // Of a unit that cannot be decoded, the octets its event-log entry shows.
  static constexpr std::uint32_t kUndecodableOctetsShown = 256;
  // The request id of a client's forwarded request at the link: its completion frees its
  // slot in the link's hands.
  static constexpr std::uint32_t kClientRequestId = 0xC11E;
  // How long a close waits for the abort to the node to be written.
  static constexpr std::uint32_t kAbortDrainLimitMs = CLinkSupervision::kAbortDrainLimitMs;

  // `loop` is the dispatcher's loop and must outlive the node.
  explicit CProtoService(platform::EventLoop& loop = platform::EventLoop::OfCurrentThread());
  ~CProtoService() override;
  CProtoService(const CProtoService&) = delete;
  CProtoService& operator=(const CProtoService&) = delete;

  // ---- IProtoService: filling and reload
  void SetTraceFlag(bool on) override { settings_.traceFlag = on; }
  void SetListenPort(std::int32_t port) override { settings_.listenPort = port; }
  void SetNodeNumber(std::int32_t number) override { settings_.nodeNumber = number; }
  void SetNodeName(const std::string& name) override { settings_.nodeName = name; }
  void SetNodeAddress(std::uint32_t address) override { settings_.nodeAddress = address; }
  void SetNodeIpPort(std::uint32_t port) override { settings_.nodeIpPort = port; }
  void SetTransmissionInterval(std::int32_t ms) override { settings_.transmissionInterval = ms; }
  // Below 5 s: the trace ": ERROR: CSTA-Timeout < 5 sec" and 5 s.
  void SetInvokeTimeout(std::int32_t seconds) override;
  void SetCapiController(std::int32_t controller) override {
    settings_.capiController = controller;
  }
  void SetCapiDllName(const std::string& name) override { settings_.capiDllName = name; }
  void SetCalledNumber(const std::string& number) override { settings_.calledNumber = number; }
  void SetBaudrate(std::int32_t baudrate) override { settings_.baudrate = baudrate; }
  // "COM1" to "COM8"; another number leaves the port name as it was.
  void SetSerialPort(std::int32_t n) override;
  void SetV24AckTimeout(std::int32_t ms) override { settings_.v24AckTimeout = ms; }
  void SetCstaUser(const std::string& user) override { settings_.cstaUser = user; }
  void SetCstaPassword(const std::string& password) override { settings_.cstaPassword = password; }
  void SetHeartbeatPeriod(std::uint8_t seconds) override {
    supervision_.SetHeartbeatPeriod(seconds);
  }
  void SetHeartbeatTimeout(std::uint8_t seconds) override {
    supervision_.SetHeartbeatTimeout(seconds);
  }
  void SetReestablishPeriod(std::int32_t seconds) override {
    settings_.reestablishPeriod = seconds;
  }
  void SetLinkType(std::int32_t linkType) override { settings_.linkType = linkType; }
  void SetDispatcher(CQVRProxy* dispatcher) override { dispatcher_ = dispatcher; }
  // At least 1.
  void SetMaxPendingPerClient(std::size_t limit) override {
    settings_.maxPendingPerClient = limit < 1 ? 1 : limit;
  }

  std::int32_t GetListenPort() const override { return settings_.listenPort; }
  std::string GetCalledNumber() const override { return settings_.calledNumber; }
  std::string GetCstaUser() const override { return settings_.cstaUser; }
  std::string GetCstaPassword() const override { return settings_.cstaPassword; }
  std::int32_t GetCapiController() const override { return settings_.capiController; }
  std::string GetCapiDllName() const override { return settings_.capiDllName; }
  std::uint32_t GetNodeAddress() const override { return settings_.nodeAddress; }
  std::uint32_t GetNodeIpPort() const override { return settings_.nodeIpPort; }
  std::int32_t GetBaudrate() const override { return settings_.baudrate; }

  // ---- IProtoService: life
  // Resets the counters and the link state and opens the listener: 1 when it is open.
  int StartNode() override;
  // Closes the listener, drops the clients (without an abort), aborts the association,
  // runs the loop until the abort is written (at most kAbortDrainLimitMs), releases the
  // link object and empties the lists: 1.
  int StopNode() override;
  // The per-second step: the re-establish countdown and series, then every client's own
  // step under the node lock.
  void OnTimer(std::uint32_t tick) override;

  // ---- INodeLinkEvents (from the link client)
  // Sends the node's association request.
  void OnNodeConnected() override;
  // Traces only during a series; otherwise the association goes and every client is
  // aborted and dropped, with every list.
  void OnNodeLinkLost() override;
  // One message from the node: answers go back to the client that asked, event reports
  // to the clients that monitor, the node's own requests are answered here.
  void OnNodeData(std::uint32_t length, const std::uint8_t* data) override;
  // The abort to the node was written: a close that waited for it goes ahead.
  void OnNodeSent(std::uint32_t requestId) override;

  // ---- the link
  // The listener on 0.0.0.0, address reuse, backlog 5: 1 when it listens, else 0 with an
  // event that names the failure.
  int CreateListPort(std::int32_t port);
  // One link attempt, or none while the link is up or the countdown runs during a series.
  // False when the attempt failed at once.
  bool OpenNodeLink();
  // The node's first systemStatus on this link.
  void OnNodeEstablished();
  // Encodes and sends; true also when the link is down (nothing is sent then). False
  // when the message does not encode.
  bool SendToNode(const CSTA3V6::CSTAMsg& message);
  // As SendToNode for a unit a client's request caused, which goes on the client's turn
  // behind the ones the link holds already (CNodeRequestQueue): true while it waits here.
  bool QueueToNode(const CSTA3V6::CSTAMsg& message, std::int32_t connection, NodeUnitKind kind);

  // ---- client requests (a logged-in client's remote operations)
  // Answers locally, serves from the shared monitors or forwards to the node.
  void OnClientRequest(CXSocket& client, CSTA3V6::CSTAMsg& message);
  // The invoke goes to the node under the node's next invoke id; the pending record
  // brings the answer back under the client's. A client with the most requests on their
  // way gets resource busy at once and nothing goes to the node: false.
  bool ForwardToNode(CSTA3V6::CSTAMsg& message, std::int32_t connection);
  // False when the client has the most units on their way to the node: its forwarded
  // requests pending or waiting, its monitorStarts the node has not answered, and the
  // shared monitors' units its requests caused that wait; it got resource busy.
  bool AdmitRequest(std::int32_t connection, std::int32_t clientInvokeId);
  // A connection ended: its heartbeats, monitors, first pending request, call-detail,
  // data-path and host-controlled bit registrations go.
  void RemoveClientRegistrations(std::int32_t connection);

  // ---- supervision (node_supervision.cc)
  // A MAINT heartbeat of the node: a life sign, and the link server's queue is checked.
  void CheckQueueFill(std::int32_t value);
  // Every request overdue by the invoke time-out is failed to its client.
  void CheckInvokeTimeouts();

  // ---- clients
  // A connection is waiting at the listener (error 0) or the accept failed: the failure
  // is logged at most once a minute, and the listener tries again by itself.
  void AcceptClient(std::int32_t error);
  static constexpr std::uint32_t kAcceptFailureLogPeriodMs = 60000;
  // The connection with that number gets the message; false when there is none.
  bool SendToClient(std::int32_t connection, const CSTA3V6::CSTAMsg& message);
  // The connections: their walks and the close of a client whose send failed.
  CNodeClients& Clients() { return clients_; }
  // The connection at `position` ended: it leaves the list (and is destroyed later); when
  // it was the last one, every list is emptied and "All clients disconnected" written.
  void RemoveClient(CNodeClients::List::iterator position);
  // The reload a client asked for, run from the loop; one asked while another is pending
  // joins it. Then every connection takes the node's trace flag.
  void ReloadFromClient();
  // The client port's rules: login deadline, cap of connections not logged in, login
  // waits and the entries a peer causes.
  ClientDoor& Door() { return door_; }
  std::size_t UnauthenticatedCount() const { return clients_.UnauthenticatedCount(); }
  // The dispatcher's login check: -1 application login, 1 default login, 0 refused.
  std::int32_t LoginClient(const std::string& address, std::string_view name,
                           std::string_view password);

  // ---- numbers
  // 1 to 32767, then 1 again.
  std::int32_t GetNextInvokeId() { return pending_.NextInvokeId(); }
  // 0 to 32767, then 1 again.
  std::int32_t GetNextMonitorCrossRef() { return monitors_.GetNextCrossRef(); }
  // Advances first: 1 to 255, then 0.
  std::int32_t GetNextHeartbeatId() { return registrations_.GetNextHeartbeatId(); }

  // ---- traces
  void NodeTrace(std::string_view text) const;
  bool IsTraceOn() const { return settings_.traceFlag; }
  // "%02x " for every byte.
  static void AppendHex(std::string& text, const std::uint8_t* bytes, std::size_t length);
  // The hex of a unit as every trace shows it: AppendHex of a copy whose passwords are
  // masked.
  static std::string MaskedHex(const std::uint8_t* data, std::size_t length);

  // ---- what the connections read
  bool IsAssociationUp() const { return linkState_.associationUp; }
  bool IsEstablished() const { return linkClient_.IsEstablished(); }
  const std::string& ApsStamp() const { return linkState_.apsStamp; }
  const std::string& SystemVersion() const { return linkState_.systemVersion; }
  std::int32_t InvokeTimeoutMs() const { return settings_.invokeTimeoutMs; }
  std::int32_t NodeNumber() const { return settings_.nodeNumber; }
  const std::string& NodeName() const { return settings_.nodeName; }

  // ---- tests
  // The port the listener is bound to; 0 while it is closed.
  std::uint16_t ListenPortForTest() const;
  std::size_t ClientCountForTest() const { return clients_.size(); }
  std::size_t HeldRequestCountForTest() const { return clientRequests_.HeldCount(); }
  // The connections, newest first.
  std::vector<CXSocket*> ClientsForTest() const { return clients_.Snapshot(); }
  std::int32_t RetriesLeftForTest() const { return linkState_.retriesLeft; }
  bool IsReestablishingForTest() const { return linkState_.reestablishing; }
  std::int32_t CountdownForTest() const { return linkState_.countdown; }
  const std::list<CInvokeConnector>& PendingRequestsForTest() const { return pending_.Records(); }
  const std::list<CMonitorConnector>& SharedMonitorsForTest() const { return monitors_.Records(); }
  // The registration lists, for fixtures that place records.
  std::list<CCDRClients>& CdrClientsForTest() { return registrations_.CdrClients(); }
  std::list<CTDSClients>& DataServiceClientsForTest() {
    return registrations_.DataServiceClients();
  }
  const std::vector<std::uint8_t>& NodeCdrCrossRefForTest() const {
    return registrations_.NodeCdrCrossRef();
  }
  const std::list<CClientHbeat>& HeartbeatClientsForTest() const {
    return registrations_.HeartbeatClients();
  }
  const std::list<CHCBit>& HCBitsForTest() const { return registrations_.HCBits(); }
  std::int32_t HeartbeatCounterForTest() const { return supervision_.HeartbeatCounter(); }
  bool IsHeartbeatOutstandingForTest() const { return supervision_.IsHeartbeatOutstanding(); }
  void SetNextConnectionIndexForTest(std::int32_t index) { clients_.SetNextNumberForTest(index); }
  // While set, the node's units go to `sink` as if the link were up (encoded, traced),
  // never to the link object; the node's messages come in through OnNodeData.
  void SetNodeSinkForTest(std::function<void(std::span<const std::uint8_t>)> sink) {
    nodeSinkForTest_ = std::move(sink);
  }
  // A connection without a socket, as if accepted from `peer`; its frames go to `sink`.
  // Null when `sink` is empty.
  CXSocket* AcceptWithoutSocketForTest(const asio::ip::tcp::endpoint& peer,
                                       std::function<void(std::span<const std::uint8_t>)> sink);

 private:
  class XListenSocket;
  // The node as its parts see it.
  class Outlet final : public INodeOutlet {
   public:
    explicit Outlet(CProtoService& node) : node_(node) {}
    bool SendToNode(const CSTA3V6::CSTAMsg& message) override;
    bool QueueToNode(const CSTA3V6::CSTAMsg& message, std::int32_t connection,
                     NodeUnitKind kind) override;
    bool TakeBack(std::int32_t connection, std::int32_t nodeInvokeId, NodeUnitKind kind) override;
    bool AdmitRequest(std::int32_t connection, std::int32_t clientInvokeId) override;
    bool ForgetAnswer(std::int32_t nodeInvokeId, std::int32_t connection) override;
    bool SendToClient(std::int32_t connection, const CSTA3V6::CSTAMsg& message) override;
    bool ForwardToNode(CSTA3V6::CSTAMsg& message, std::int32_t connection) override;
    void AwaitAnswer(std::int32_t clientInvokeId, std::int32_t nodeInvokeId,
                     std::int32_t connection) override;
    std::int32_t GetNextInvokeId() override;
    bool HandAbort(int source) override;
    void CloseLinkAsTimeout() override;
    void OnHeartbeatTimeout() override;

   private:
    CProtoService& node_;
  };

  // "Node <number> <name>" followed by the text.
  std::string LinkText(std::string_view text) const;
  // Traced and logged in category Link.
  void LinkEvent(std::uint16_t type, std::uint32_t id, const std::string& text) const;
  // "Node: <number> <name>: "
  std::string NodePrefix() const;
  // The link request of the link type, after the common properties.
  platform::HRESULT RequestLink();
  void OnNodeAare(const CSTA3V6::AARE_apdu& aare);
  void CloseLinkAsTimeout();
  // The request id of the abort to the node, whose send completion a close waits for.
  static constexpr std::uint32_t kAbortRequestId = 0xAB07;
  enum class Transmission { kLinkDown, kEncodeFailed, kSendFailed, kHanded };
  // Encodes and hands the message to the link; a request id other than 0 makes the link
  // report the send's completion (OnNodeSent).
  Transmission Transmit(const CSTA3V6::CSTAMsg& message, std::uint32_t requestId);
  Transmission HandToLink(std::span<const std::uint8_t> unit, std::uint32_t requestId);
  // Held client units go to the link while it has room for them.
  void HandHeldRequests();
  // The link went: nothing waiting goes to the node any more.
  void DropHeldRequests();

  // Routing of what the node sends (node_routing.cc).
  // The warning for a unit of the node that cannot be decoded: its length and its first
  // kUndecodableOctetsShown octets, within the node's limit of entries.
  void WarnUndecodable(const std::uint8_t* data, std::uint32_t length);
  void OnNodeAcse(const CSTA3V6::CSTAMsg& message);
  void OnNodeInvoke(CSTA3V6::CSTAMsg& message);
  void OnNodeResult(CSTA3V6::CSTAMsg& message);
  // The pending request of the answer's invoke id gets it under the client's invoke id.
  bool ReturnToClient(CSTA3V6::CSTAMsg& message);
  bool RouteResult(CSTA3V6::CSTAMsg& message);
  bool RouteError(CSTA3V6::CSTAMsg& message);
  bool RouteReject(CSTA3V6::CSTAMsg& message);
  // The event report goes to the clients of its shared monitor, each under its own cross
  // reference, in their order in the monitor.
  void FanOutEvent(CEventFanOut& report);
  bool RouteStartCDRResult(CSTA3V6::CSTAMsg& message);
  bool RouteStopCDRResult(CSTA3V6::CSTAMsg& message);
  bool RouteDataServiceResult(CSTA3V6::CSTAMsg& message, std::uint32_t action);

  // Client requests (request_dispatch.cc).
  void OnClientInvoke(CXSocket& client, CSTA3V6::CSTAMsg& message);
  void OnClientEscape(CXSocket& client, CSTA3V6::CSTAMsg& message);
  void OnClientResult(CXSocket& client, CSTA3V6::CSTAMsg& message);
  // A client without an application login monitors only its own single-line devices;
  // the refusal is answered and logged.
  bool MayMonitor(CXSocket& client, const CSTA3V6::CSTAMsg& monitorStart);

  // Supervision (node_supervision.cc).
  // The node's queue statistics, reported once per established link; true when taken.
  bool ReportTracerStatus(const CSTA3V6::CSTAMsg& message);

  using AttachClient = std::function<bool(CXSocket&)>;
  CXSocket* Admit(const AttachClient& attach);
  // With keepMonitorStops the shared monitors whose node monitors are to stop stay (whose
  // clients all went while the node started them, or whose stop waits here), and so do the
  // stops waiting: the node's monitors do not run on for nobody.
  void ClearLists(bool keepMonitorStops = false);

  platform::EventLoop& loop_;
  NodeSettings settings_;

  Outlet outlet_{*this};
  CPendingInvokes pending_;
  CSharedMonitors monitors_{outlet_};
  CClientRegistrations registrations_{outlet_};
  CLinkSupervision supervision_;

  NodeLinkState linkState_;
  CQVRProxy* dispatcher_ = nullptr;
  std::mutex lock_;  // held by the per-second step
  CNodeRequestQueue clientRequests_;
  bool handingHeld_ = false;
  std::unique_ptr<XListenSocket> listener_;
  CCB3_ASN1Connector linkClient_;
  // After the link and the listener: the connections go before them when the node goes.
  CNodeClients clients_{tasks_};
  std::function<void(std::span<const std::uint8_t>)> nodeSinkForTest_;
  ClientDoor door_;
  // Entries about the node's units, limited as a client address's are.
  PeerEventLimit nodeRecords_;
  bool reloadPosted_ = false;
  // Last: its posted tasks are dropped first when the node goes.
  platform::MessageTarget tasks_;
};

// The node object the dispatcher's program builds: a CProtoService on the calling thread's
// loop.
std::unique_ptr<IProtoService> MakeNodeObject();

}  // namespace korvane::dispatcher
