// CProtoService, of node_object.h: "the link" (CreateListPort), "clients" (AcceptClient),
// "tests" (AcceptWithoutSocketForTest) and the private Admit; and XListenSocket.
// The node's client listener: opening it and accepting connections.
#include "listen_socket.h"

#include <asio/error.hpp>
#include <utility>

#include "korvane/dispatcher/message_table.h"
#include "korvane/dispatcher/service_event.h"
#include "korvane/dispatcher/x_socket.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/last_error.h"
#include "korvane/platform/trace.h"
#include "korvane/platform/winsock_error.h"

namespace korvane::dispatcher {

namespace {

// What the failure event of a listener that could not be made says about the cause.
const char* ListenErrorText(std::int32_t cause) {
  // Each text starts with a space because CreateListPort and AcceptClient append it directly to
  // their own sentence. A cause without a case here is logged as unknown, without its number.
  switch (cause) {
    case platform::WSAEMFILE:
      return " WSAEMFILE   No more file descriptors are available.";
    case platform::WSAEINPROGRESS:
      return " WSAEINPROGRESS   A blocking Windows Sockets operation is in progress.";
    case platform::WSAEPROTOTYPE:
      return " WSAEPROTOTYPE   The specified port is the wrong type for this socket.";
    case platform::WSAEPROTONOSUPPORT:
      return " WSAEPROTONOSUPPORT   The specified port is not supported.";
    case platform::WSAESOCKTNOSUPPORT:
      return " WSAESOCKTNOSUPPORT   The specified socket type is not supported in this address "
             "family.";
    case platform::WSAEAFNOSUPPORT:
      return " WSAEAFNOSUPPORT   The specified address family is not supported.";
    case platform::WSAENETDOWN:
      return " WSAENETDOWN   The Windows Sockets implementation detected that the network "
             "subsystem failed.";
    case platform::WSAENOBUFS:
      return " WSAENOBUFS   No buffer space is available. The socket cannot be created.";
    case platform::WSANOTINITIALISED:
      return " WSANOTINITIALISED   A successful AfxSocketInit must occur before using this API.";
    default:
      return " Unknown Error";
  }
}

}  // namespace

// The acceptor is given this object as its handler, so its notices come back through OnAccept and
// OnAcceptError. The owner is held by reference and must outlive this object.
CProtoService::XListenSocket::XListenSocket(CProtoService& owner, platform::EventLoop& loop)
    : owner_(owner), acceptor_(loop, *this) {}

CProtoService::XListenSocket::~XListenSocket() { Close(); }

std::error_code CProtoService::XListenSocket::Listen(std::int32_t port,
                                                     platform::ListenStage& failedStage) {
  // Set before the range check, so that a refused port also reaches the caller as a bind failure.
  failedStage = platform::ListenStage::kBind;
  // Checked before the cast to 16 bits, which would wrap: 65536 would become port 0 and -1 would
  // become 65535.
  if (port < 0 || port > 0xFFFF) return asio::error::invalid_argument;
  const asio::ip::tcp::endpoint endpoint(asio::ip::address_v4::any(),
                                         static_cast<std::uint16_t>(port));
  return acceptor_.Listen(endpoint, kBacklog, &failedStage);
}

bool CProtoService::XListenSocket::Accept(CXSocket& client) {
  // A connection waits only while OnAccept runs; a call at another time ends here, with the last
  // error set for the caller's trace.
  if (!waiting_) {
    platform::SetLastError(static_cast<std::uint32_t>(platform::WSAEWOULDBLOCK));
    return false;
  }
  asio::ip::tcp::socket socket = std::move(*waiting_);
  // Moving the socket out leaves the optional engaged, so it is emptied here; a second Accept for
  // the same notice then finds nothing waiting.
  waiting_.reset();
  return client.Attach(std::move(socket));
}

// The first failure is logged at once. A suppressed one does not move the stored time, so steady
// failures still give a line each period. The unsigned difference survives a wrap of the tick
// count: from 0xFFFFFFF0 to 0x10 is 0x20 ticks.
bool CProtoService::XListenSocket::MayLogFailure(std::uint32_t now) {
  if (failureLoggedAt_ && now - *failureLoggedAt_ < kAcceptFailureLogPeriodMs) return false;
  failureLoggedAt_ = now;
  return true;
}

void CProtoService::XListenSocket::OnAccept(asio::ip::tcp::socket socket) {
  waiting_.emplace(std::move(socket));
  // Runs to its end before returning: AcceptClient passes Admit a callback that calls Accept
  // above, which empties waiting_ if the connection is taken.
  owner_.AcceptClient(0);
  waiting_.reset();  // a connection nobody took is closed
}

void CProtoService::XListenSocket::OnAcceptError(std::error_code error) {
  owner_.AcceptClient(platform::WinsockCauseOf(error));
}

// --- the node's side ----------------------------------------------------------------------

int CProtoService::CreateListPort(std::int32_t port) {
  platform::OutputDebugString("CreateListPort " + std::to_string(port) + "\n");
  const std::string node = std::to_string(settings_.nodeNumber) + " " + settings_.nodeName;
  platform::ListenStage stage = platform::ListenStage::kBind;
  // The stage tells which step failed and so picks the event; only a bind failure carries the
  // cause text.
  if (std::error_code error = listener_->Listen(port, stage)) {
    if (stage == platform::ListenStage::kBind) {
      LogServiceEvent(platform::EVENTLOG_ERROR_TYPE, kCategoryLink, kEventListenPortFailed,
                      "\nNode: " + node + ": : Create one Listen-Port failed" +
                          ListenErrorText(platform::WinsockCauseOf(error)));
    } else {
      LogServiceEvent(platform::EVENTLOG_ERROR_TYPE, kCategoryLink, kEventListenFailed,
                      "Node: " + node + ": Listen on one Listen-Port failed");
    }
    return 0;
  }
  LogServiceEvent(platform::EVENTLOG_SUCCESS, kCategoryLink, kEventListenPortCreated,
                  "Node: " + node + "  Port " + std::to_string(port));
  return 1;
}

void CProtoService::AcceptClient(std::int32_t error) {
  if (error != 0) {
    // Out of descriptors, say: clients would wait in the backlog without a word.
    if (!listener_->MayLogFailure(platform::TickCount())) return;
    LogServiceEvent(platform::EVENTLOG_ERROR_TYPE, kCategoryLink, kEventListenFailed,
                    NodePrefix() + "Accept on the Listen-Port failed" + ListenErrorText(error));
    return;
  }
  // The socket is taken only when Admit calls back, after the limit check and with a client to
  // hold it.
  Admit([this](CXSocket& client) { return listener_->Accept(client); });
}

CXSocket* CProtoService::AcceptWithoutSocketForTest(
    const asio::ip::tcp::endpoint& peer, std::function<void(std::span<const std::uint8_t>)> sink) {
  // Capturing by reference and moving the sink are sound because Admit calls this at most once,
  // before it returns.
  return Admit(
      [&](CXSocket& client) { return client.AttachWithoutSocketForTest(peer, std::move(sink)); });
}

CXSocket* CProtoService::Admit(const AttachClient& attach) {
  // Counted before the new client joins the list: with a limit of 10, ten connections without a
  // login make the eleventh be refused.
  if (UnauthenticatedCount() >= door_.MaxUnauthenticated()) {
    // Closed at once: the connection nobody takes is closed by the listener.
    NodeTrace(": Too many connections without a login, new connection closed");
    return nullptr;
  }
  // Listed before it is attached, so a failed attach has to take it out again.
  CXSocket& client = clients_.PushNewest(std::make_unique<CXSocket>(*this, loop_));
  client.readyToAnswer_ = false;
  client.traceSwitch_ = settings_.traceFlag;
  client.acceptedAtMs_ = platform::CurrentClock().SteadyMilliseconds();
  // The last error is read straight after the failure, before other calls can replace it.
  if (!attach(client)) {
    NodeTrace(": Error (" + std::to_string(platform::GetLastError()) + ") opening connection [" +
              std::to_string(client.connectionNumber_) + "]");
    // Nothing of it runs yet: it can go at once.
    clients_.PopNewest();
    return nullptr;
  }
  if (auto peer = client.PeerEndpoint()) {
    client.peerAddress_ = peer->address().to_string();
    NodeTrace(": STATUS: Listener accepting connection [" +
              std::to_string(client.connectionNumber_) + "], " + client.peerAddress_ + " " +
              std::to_string(peer->port()));
  }
  // Newest first, as the list is walked: the newest of equal numbers is the one found.
  clients_.Index(client);
  // Comes last, once the trace switch, accept time, peer address and index entry are in place.
  client.TryAare();
  return &client;
}

}  // namespace korvane::dispatcher
