#include "korvane/dispatcher/csta_tcp_con_ph3.h"

#include <cstring>
#include <utility>
#include <vector>

#include "korvane/dispatcher/client_frame.h"
#include "korvane/link/asn1_errors.h"
#include "korvane/platform/hresult.h"
#include "korvane/platform/last_error.h"
#include "korvane/platform/trace.h"
#include "winsock_cause.h"

namespace korvane::dispatcher {

namespace {

// Holds a reference while a notification runs: the object outlives its own close path
// until the notification returns. Nothing of the object may be touched after the hold ends.
class NotificationHold {
 public:
  explicit NotificationHold(CCstaTcpConPh3& connection) : connection_(connection) {
    connection_.AddReference();
  }
  ~NotificationHold() { connection_.DropReference(); }
  NotificationHold(const NotificationHold&) = delete;
  NotificationHold& operator=(const NotificationHold&) = delete;

 private:
  CCstaTcpConPh3& connection_;
};

}  // namespace

CCstaTcpConPh3::CCstaTcpConPh3(platform::EventLoop& loop) : loop_(loop), target_(loop) {}

CCstaTcpConPh3::~CCstaTcpConPh3() { Close(); }

bool CCstaTcpConPh3::Attach(asio::ip::tcp::socket socket) {
  if (state_ != State::kUnattached || !socket.is_open()) {
    platform::SetLastError(static_cast<std::uint32_t>(link::kWsaEInval));
    return false;
  }
  std::error_code error;
  asio::ip::tcp::endpoint peer = socket.remote_endpoint(error);
  if (!error) peer_ = peer;
  state_ = State::kAccepted;
  platform::StreamHandler& handler = *this;
  connection_ = std::make_unique<platform::StreamConnection>(loop_, std::move(socket), handler);
  target_.Post([this] {
    NotificationHold hold(*this);
    NotifyConnected();
  });
  return true;
}

void CCstaTcpConPh3::NotifyConnected() {
  if (state_ != State::kAccepted) return;
  state_ = State::kConnected;
  OnConnected();
}

bool CCstaTcpConPh3::SendFrame(const std::uint8_t* data, std::uint32_t length) {
  if (state_ != State::kConnected) {
    platform::SetLastError(kNotReady);
    return false;
  }
  if (length >= kInvalidLength || (data == nullptr && length > 0)) {
    platform::SetLastError(static_cast<std::uint32_t>(platform::E_INVALIDARG));
    return false;
  }
  if (length >= kMessageLimit) {
    platform::OutputDebugString("\n\nMessage too long (max 3000 Bytes\n\n");
    return false;
  }
  std::size_t frameSize = client_frame::kHeaderSize + length;
  if (connection_->QueuedBytes() + frameSize > kMaxQueuedBytes) {
    platform::SetLastError(kQueueFull);
    return false;
  }
  std::vector<std::uint8_t> frame(frameSize);
  client_frame::WriteHeader(length, frame.data());
  if (length > 0) std::memcpy(frame.data() + client_frame::kHeaderSize, data, length);
  if (!connection_->Write(std::move(frame))) {
    platform::SetLastError(kNotReady);
    return false;
  }
  return true;
}

void CCstaTcpConPh3::Close() {
  if (state_ == State::kClosed) return;
  state_ = State::kClosed;
  if (connection_) connection_->CloseAfterDrain(kCloseDrainLimit);
  reader_.Reset();
}

void CCstaTcpConPh3::Disconnect(std::int32_t cause) {
  if (state_ == State::kClosed) return;
  Close();
  OnDisconnected(cause);
  DropReference();
}

void CCstaTcpConPh3::AddReference() { ++references_; }

void CCstaTcpConPh3::DropReference() {
  if (--references_ == 0) OnLastRelease();
}

// --- StreamHandler ----------------------------------------------------------------------

platform::DataResult CCstaTcpConPh3::OnData(std::span<const std::uint8_t> bytes) {
  NotificationHold hold(*this);
  // A read may complete before the posted accept notification: messages never come
  // before OnConnected.
  NotifyConnected();
  if (state_ != State::kConnected) return platform::DataResult::Used(bytes.size());
  ClientFrameReader::Result result = reader_.Feed(bytes);
  DeliverReadResult(result);
  return platform::DataResult::Used(result.used);
}

void CCstaTcpConPh3::DeliverReadResult(const ClientFrameReader::Result& result) {
  if (result.status == ClientFrameReader::Status::kMessage) {
    auto message = reader_.Message();
    OnMessage(message.data(), static_cast<std::uint32_t>(message.size()));
  } else if (result.status == ClientFrameReader::Status::kRejected) {
    if (result.rejection == ClientFrameReader::Rejection::kEmptyMessage) {
      platform::OutputDebugString("### Received zero Bytes\n");
    }
    OnReceiveError(ClientFrameReader::kReceiveErrorCode);
  }
}

void CCstaTcpConPh3::OnSent(std::size_t /*octets*/) {
  NotificationHold hold(*this);
  if (state_ == State::kConnected) OnFrameSent();
}

void CCstaTcpConPh3::OnDisconnect(std::error_code error) {
  NotificationHold hold(*this);
  Disconnect(WinsockCauseOf(error));
}

}  // namespace korvane::dispatcher
