// CProtoService, of node_object.h: "INodeLinkEvents" (OnNodeConnected, OnNodeLinkLost,
// OnNodeSent), "the link" (OpenNodeLink, SendToNode, QueueToNode) and the private link
// request, transmission and held requests.
// The node's CSTA link: attempts, the link's coming up and going down, sending, and the
// per-second step that drives a series of attempts.
#include <array>
#include <optional>
#include <vector>

#include "korvane/codec/entry_points.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/dispatcher/message_table.h"
#include "korvane/dispatcher/node_object.h"
#include "korvane/dispatcher/service_event.h"
#include "korvane/dispatcher/x_socket.h"
#include "korvane/platform/bstr.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/trace.h"
#include "rose_invoke_id.h"

namespace korvane::dispatcher {

namespace units = codec::units;

namespace {

using platform::EVENTLOG_ERROR_TYPE;
using platform::EVENTLOG_SUCCESS;

// A link type other than these two is treated as a serial line, both in RequestLink and in the
// event texts.
constexpr std::int32_t kLinkTypeS0 = 0;
constexpr std::int32_t kLinkTypeTcp = 9;
// The link's own output queue gets no limit. Client units are bounded before it, by the slots of
// clientRequests_.
constexpr std::int32_t kNoQueueLimit = -1;
constexpr short kCstaPhase3 = 3;
constexpr int kAbortSourceServiceProvider = 1;

std::string DottedAddress(std::uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

}  // namespace

// True means only that there is nothing to do or that an attempt was started; the connection
// itself is reported later through OnNodeConnected. While a series runs and its countdown is not
// yet 0, a call changes nothing.
bool CProtoService::OpenNodeLink() {
  if (linkClient_.IsConnected() || (linkState_.countdown != 0 && linkState_.retriesLeft != 0))
    return true;
  // With no attempts left, a new series begins at the full count; otherwise this call uses up one
  // attempt, even if the request below then fails.
  if (linkState_.retriesLeft == 0) {
    linkState_.retriesLeft = kAttemptsPerSeries;
    linkState_.reestablishing = true;
  } else if (--linkState_.retriesLeft == 0) {
    // This is the last attempt of the series (retriesLeft went from 1 to 0). With the flag off, a
    // loss of the link now takes the full path of OnNodeLinkLost and ends the clients'
    // connections.
    linkState_.reestablishing = false;
  }
  linkClient_.SetNode(this);
  const std::string every = std::to_string(linkState_.countdown) + " seconds";
  NodeTrace(LinkText(" STATUS: Start Create CSTA link to node every " + every));
  if (!linkClient_.CreateConnection()) return false;

  // Transport errors come as positive Winsock numbers: only S_OK is a started attempt.
  const platform::HRESULT hr = RequestLink();
  const char* kind = settings_.linkType == kLinkTypeS0    ? "S0"
                     : settings_.linkType == kLinkTypeTcp ? "IP"
                                                          : "RS232";
  if (hr == platform::S_OK) {
    LinkEvent(EVENTLOG_SUCCESS, kEventLinkEstablishing,
              LinkText(std::string(" SUCCESS: Create ") + kind +
                       "-CSTA link to node started every " + every));
    return true;
  }
  // The request did not start, so its connection is given up here and the next attempt creates
  // another.
  linkClient_.ReleaseConnection();
  if (settings_.linkType == kLinkTypeS0) {
    LinkEvent(EVENTLOG_ERROR_TYPE, kEventLinkEstablishFailed,
              LinkText(" FAILED: Create S0-CSTA link to node"));
  } else if (settings_.linkType == kLinkTypeTcp) {
    LinkEvent(EVENTLOG_ERROR_TYPE, kEventLinkEstablishFailed,
              LinkText(" FAILED: Create IP-CSTA link to node, Errorcode: " + std::to_string(hr)));
  } else {
    LinkEvent(EVENTLOG_ERROR_TYPE, kEventLinkEstablishFailed,
              LinkText(" FAILED: Create V24-CSTA link to node"));
  }
  return false;
}

// The parameters are set before the request that uses them. Each UniqueBstr owns its string and
// frees it at the end of its block, after the call that takes the raw pointer.
platform::HRESULT CProtoService::RequestLink() {
  if (settings_.linkType == kLinkTypeS0) {
    platform::UniqueBstr library(platform::BstrFromAnsi(settings_.capiDllName));
    linkClient_.put_CapiDllName(library.get());
  }
  linkClient_.put_TransmissionInterval(settings_.transmissionInterval);
  if (settings_.linkType != kLinkTypeS0 && settings_.linkType != kLinkTypeTcp) {
    linkClient_.put_V24AckTimeout(static_cast<std::uint32_t>(settings_.v24AckTimeout));
  }
  linkClient_.put_OutputQueueSize(kNoQueueLimit);
  linkClient_.put_CstaPhase(kCstaPhase3);
  if (settings_.linkType == kLinkTypeS0) {
    platform::UniqueBstr number(platform::BstrFromAnsi(settings_.calledNumber));
    return linkClient_.ReqS0Connection(settings_.capiController, number.get());
  }
  if (settings_.linkType == kLinkTypeTcp) {
    const std::string address = DottedAddress(settings_.nodeAddress);
    NodeTrace(LinkText(" " + address));
    return linkClient_.ReqTcpConnection(static_cast<std::int32_t>(settings_.nodeIpPort), address);
  }
  platform::UniqueBstr port(platform::BstrFromAnsi(settings_.serialPortName));
  return linkClient_.ReqV24Connection(port.get(), settings_.baudrate);
}

// The transport is up, but there is no association yet: the node's answer to this request comes in
// through OnNodeData and is judged in OnNodeAare.
void CProtoService::OnNodeConnected() {
  NodeTrace(" STATUS: Node connected");
  SendToNode(units::Aarq(settings_.cstaUser, settings_.cstaPassword));
}

// During a series of attempts only the held requests go; clients, monitors and registrations stay
// for the link to come back. Outside a series the loss is final and everything that depended on
// the link is taken down.
void CProtoService::OnNodeLinkLost() {
  if (linkState_.reestablishing) {
    DropHeldRequests();
    NodeTrace(NodePrefix() +
              " STATUS: Node CSTA link disconnected, but trying to Re-Establish link");
    return;
  }
  DropHeldRequests();
  LinkEvent(EVENTLOG_ERROR_TYPE, kEventLinkInterrupted,
            NodePrefix() + " STATUS: Node CSTA link disconnected");
  linkState_.associationUp = false;
  supervision_.Stop();
  // The clients leave the list first, so a RemoveClient for one of them returns at once. The
  // pointers stay good, as retired connections are destroyed by a posted task. The abort is sent
  // before CloseAll, while the connections can still carry it.
  const std::vector<CXSocket*> clients = clients_.TakeAll();
  for (CXSocket* client : clients) client->SendCsta(units::Abort(kAbortSourceServiceProvider));
  ClearLists();
  NodeTrace(" STATUS: Disconnecting all clients");
  CNodeClients::CloseAll(clients);
}

// As the heartbeat time-out does it: the link object stays, and the link client's
// disconnect handling runs at once.
void CProtoService::CloseLinkAsTimeout() {
  // If the close fails, the disconnect handling is skipped and the node's state stays as it is.
  if (linkClient_.CloseLink() != platform::S_OK) {
    platform::OutputDebugString("Error: NOT closed socket\n");
    return;
  }
  platform::OutputDebugString("Success: closed socket\n");
  linkClient_.Disconnect(0);
}

// False means only that the message could not be encoded; a link that is down or refuses the data
// still gives true. Request id 0 asks for no handling of the completion.
bool CProtoService::SendToNode(const CSTA3V6::CSTAMsg& message) {
  return Transmit(message, 0) != Transmission::kEncodeFailed;
}

CProtoService::Transmission CProtoService::Transmit(const CSTA3V6::CSTAMsg& message,
                                                    std::uint32_t requestId) {
  if (!linkClient_.IsConnected() && !nodeSinkForTest_) return Transmission::kLinkDown;
  std::array<std::uint8_t, codec::kEncodeBlockSize> buffer;
  // A length of 0 is the encoder's sign of failure, so nothing is handed on.
  const std::size_t length = codec::EncodeMessage(message, buffer.data(), buffer.size());
  if (length == 0) {
    const char* text = "\n\nMessage Encode to Node FAILED\n\n";
    NodeTrace(text);
    LogServiceEvent(EVENTLOG_ERROR_TYPE, kCategoryActivity, kEventCstaError, text);
    return Transmission::kEncodeFailed;
  }
  return HandToLink({buffer.data(), length}, requestId);
}

CProtoService::Transmission CProtoService::HandToLink(std::span<const std::uint8_t> unit,
                                                      std::uint32_t requestId) {
  if (nodeSinkForTest_) {
    nodeSinkForTest_(unit);
    // The sink has no completion of its own, so it is reported here, before HandToLink returns.
    // Callers must have their slot taken by then.
    if (requestId != 0) OnNodeSent(requestId);
    return Transmission::kHanded;
  }
  if (!linkClient_.SendData(static_cast<std::uint32_t>(unit.size()), unit.data(), requestId)) {
    NodeTrace("Send Error");
    return Transmission::kSendFailed;
  }
  if (settings_.traceFlag) NodeTrace(" S_to_N: " + MaskedHex(unit.data(), unit.size()));
  return Transmission::kHanded;
}

// --- client units behind the link's queue ---------------------------------------------------

bool CProtoService::QueueToNode(const CSTA3V6::CSTAMsg& message, std::int32_t connection,
                                NodeUnitKind kind) {
  // True means only that the unit is now held and can still be taken back. A unit sent at once, a
  // link that is down and a failed encoding all give false.
  if (!linkClient_.IsConnected() && !nodeSinkForTest_) return false;
  if (clientRequests_.TakeSlot()) {
    // The slot was taken before the send, because a test's sink reports the completion inside
    // Transmit. A unit that was not handed on gives its slot back here, or the slot would stay
    // taken.
    if (Transmit(message, kClientRequestId) != Transmission::kHanded) clientRequests_.OnWritten();
    return false;
  }
  std::array<std::uint8_t, codec::kEncodeBlockSize> buffer;
  const std::size_t length = codec::EncodeMessage(message, buffer.data(), buffer.size());
  if (length == 0) {
    SendToNode(message);  // reports the failure
    return false;
  }
  // The invoke id is kept beside the octets so that TakeBack and OnStopHanded can name the unit
  // without decoding it; it is 0 when the message has none.
  const std::int32_t nodeInvokeId =
      message.rOSE != nullptr ? InvokeIdOf(*message.rOSE).value_or(0) : 0;
  clientRequests_.Hold(connection, nodeInvokeId, kind, {buffer.data(), length});
  return true;
}

void CProtoService::HandHeldRequests() {
  // A link that reports a send inside the send (a test's sink) would recurse.
  if (handingHeld_) return;
  handingHeld_ = true;
  // NextToHand takes a slot for each unit it returns, so the loop ends when the lines are empty or
  // the link has its full share.
  for (std::optional<CNodeRequestQueue::Unit> next = clientRequests_.NextToHand(); next;
       next = clientRequests_.NextToHand()) {
    if (!linkClient_.IsConnected() && !nodeSinkForTest_) {
      // Dropping also resets the count of units in the link, so the slot of the unit just taken
      // needs no OnWritten.
      DropHeldRequests();
      break;
    }
    if (HandToLink(next->octets, kClientRequestId) != Transmission::kHanded) {
      // A failed send frees its slot at once, and the loop goes on with the next unit.
      clientRequests_.OnWritten();
    }
    if (next->kind == NodeUnitKind::kMonitorStop) monitors_.OnStopHanded(next->nodeInvokeId);
  }
  handingHeld_ = false;
}

// The queue and the monitors are cleared of waiting units together, so no monitor goes on counting
// on a stop that is no longer held.
void CProtoService::DropHeldRequests() {
  clientRequests_.Clear();
  monitors_.OnWaitingUnitsDropped();
}

// --- send completions ------------------------------------------------------------------------

void CProtoService::OnNodeSent(std::uint32_t requestId) {
  if (requestId == kClientRequestId) {
    // The slot must be free before the held units are looked at: with the link at its limit,
    // NextToHand would otherwise return nothing.
    clientRequests_.OnWritten();
    HandHeldRequests();
    return;
  }
  if (requestId == kAbortRequestId) supervision_.OnAbortWritten();
}

}  // namespace korvane::dispatcher
