/*
 * Accepts connections on the listener's loop and turns a complete reload frame from this PC into
 * one OnConfigChange call on the target. OnAccept turns away other peers, then records the
 * connection under a number, arms its read limit and starts reading one frame. Whichever of read
 * and timer comes first ends the connection through Finish, which closes the socket and drops the
 * number. The map of connections is the shared state: a read completing for a number no longer in
 * it does nothing.
 */
#include <array>
#include <asio/read.hpp>

#include "korvane/link_framing/reload_frame.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider_config_listener/config_listener.h"

namespace korvane::provider {

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;

// Only a configuration manager on this PC may make the provider reload.
bool IsLocalPeer(const asio::ip::tcp::socket& socket) {
  std::error_code error;
  const auto peer = socket.remote_endpoint(error);
  if (error || !peer.address().is_v4()) return false;
  const std::uint32_t address = peer.address().to_v4().to_uint();
  if (address == kLoopback) return true;
  for (std::uint32_t own : platform::CurrentHostAddresses().IPv4Addresses()) {
    if (own == address) return true;
  }
  return false;
}

void TraceLastError(const std::error_code& error) {
  DebugText("Xelt_3rd DBA: GetLastError: %d\n", error.value());
}

}  // namespace

class CConfigListenerPort::Connection {
 public:
  explicit Connection(asio::ip::tcp::socket socket) : socket_(std::move(socket)) {}

  asio::ip::tcp::socket socket_;
  // Sized to the frame, so the read completes at the fourth octet and leaves whatever follows in
  // the socket.
  std::array<std::uint8_t, link::reload_frame::kFrame.size()> value_{};
};

CConfigListenerPort::CConfigListenerPort(platform::EventLoop& loop)
    : loop_(loop), acceptor_(loop, *this), timerOwner_(loop.NewTimerOwner()) {}

CConfigListenerPort::~CConfigListenerPort() { Close(); }

bool CConfigListenerPort::Create(std::uint32_t address, std::uint16_t port) {
  platform::ListenStage stage = platform::ListenStage::kBind;
  const asio::ip::tcp::endpoint endpoint(asio::ip::address_v4(address), port);
  const std::error_code error = acceptor_.Listen(endpoint, kBacklog, &stage);
  // The stage tells the two failures apart: a bind error traces only the failed creation, a later
  // error traces "Created" first and then "not listening".
  if (error && stage == platform::ListenStage::kBind) {
    TspOutputDebugString("Xelt_3rd DBA: Failed creating Configuration listener port\n");
    TraceLastError(error);
    return false;
  }
  TspOutputDebugString("Xelt_3rd DBA: Created Configuration listener port\n");
  if (error) {
    TspOutputDebugString("Xelt_3rd DBA: Configuration listener port not listening - error\n");
    TraceLastError(error);
    return false;
  }
  TspOutputDebugString("Xelt_3rd DBA: Configuration listener port Listening - ok\n");
  return true;
}

void CConfigListenerPort::Close() {
  acceptor_.Close();
  loop_.KillTimers(timerOwner_);
  // Closing a socket aborts its pending read, whose handler still runs later on the loop. The
  // handler shares ownership of the connection, so the buffer outlives the cleared map.
  for (auto& [id, connection] : connections_) {
    std::error_code ignored;
    connection->socket_.close(ignored);
  }
  connections_.clear();
}

void CConfigListenerPort::OnAccept(asio::ip::tcp::socket socket) {
  if (!IsLocalPeer(socket)) {
    TspOutputDebugString(
        "Xelt_3rd DBA: Configuration listener port: connection from another PC closed\n");
    std::error_code ignored;
    socket.close(ignored);
    return;
  }
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_INFORMATION_TYPE, 19, 4038,
                "Xelt_3rd DBA: CConfigListenerPort::OnAccept callback function called", 0, nullptr);
  // Numbers start at 1 and count up, so a late completion cannot be mistaken for a newer
  // connection.
  const std::uint32_t id = ++nextConnection_;
  auto connection = std::make_shared<Connection>(std::move(socket));
  connections_.emplace(id, connection);
  // A sender that stays silent must not keep its connection for good.
  loop_.SetTimer(timerOwner_, id, kReadLimit, [this, id] { Finish(id); });
  asio::async_read(connection->socket_, asio::buffer(connection->value_),
                   [this, id, connection](const std::error_code& error, std::size_t) {
                     if (!connections_.contains(id)) return;  // timed out or closed
                     loop_.KillTimer(timerOwner_, id);
                     // An early close arrives here as an error, so two octets never pass as a
                     // frame. The target runs inside this handler: the sender sees its connection
                     // close only after the reload and the client's call have returned.
                     if (!error && link::reload_frame::IsReloadFrame(connection->value_) &&
                         m_pNotifyTarget != nullptr) {
                       m_pNotifyTarget->OnConfigChange();
                     }
                     Finish(id);
                   });
}

void CConfigListenerPort::OnAcceptError(std::error_code error) { TraceLastError(error); }

void CConfigListenerPort::Finish(std::uint32_t id) {
  loop_.KillTimer(timerOwner_, id);
  const auto found = connections_.find(id);
  if (found == connections_.end()) return;
  std::error_code ignored;
  found->second->socket_.close(ignored);
  connections_.erase(found);
}

}  // namespace korvane::provider
