/*
 * Carries framed messages over one accepted stream socket. Bytes from the StreamConnection enter
 * at OnData, the frame reader cuts messages out of them, and the virtual notifications pass these
 * to the owner; SendFrame goes the other way. The state runs from kUnattached through kAccepted
 * and kConnected to kClosed, never back, and decides what each call may do. Attach must come
 * first, and sending works only once the connect notification has started.
 */
#include "korvane/dispatcher/csta_tcp_con_ph3.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "korvane/link_framing/client_frame.h"
#include "korvane/platform/hresult.h"
#include "korvane/platform/last_error.h"
#include "korvane/platform/trace.h"
#include "korvane/platform/winsock_error.h"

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

// The cause a connection's end reaches the owner with: the peer's close and the errors a
// connected stream socket ends with as their Winsock numbers, anything else 10050
// (WSAENETDOWN).
std::int32_t StreamEndCause(const std::error_code& error) {
  static constexpr int kStreamEndErrors[] = {ECONNRESET,   EPIPE,       ECONNABORTED, ETIMEDOUT,
                                             ENETDOWN,     ENETUNREACH, ENETRESET,    EHOSTDOWN,
                                             EHOSTUNREACH, ENOBUFS,     ENOTCONN,     ESHUTDOWN};
  // Only system errors are held against the list; others, such as the end of the stream, go
  // straight to WinsockCauseOf. EACCES, for example, is not listed and becomes 10050.
  if (platform::IsSystemError(error) &&
      std::find(std::begin(kStreamEndErrors), std::end(kStreamEndErrors), error.value()) ==
          std::end(kStreamEndErrors)) {
    return platform::WSAENETDOWN;
  }
  return platform::WinsockCauseOf(error);
}

}  // namespace

CCstaTcpConPh3::CCstaTcpConPh3(platform::EventLoop& loop) : loop_(loop), target_(loop) {}

// Close makes no notification, which matters here: the derived part is already destroyed, so its
// overrides could no longer be reached.
CCstaTcpConPh3::~CCstaTcpConPh3() { Close(); }

bool CCstaTcpConPh3::Attach(asio::ip::tcp::socket socket) {
  // An object serves one socket in its life, because no path leads back to kUnattached.
  if (state_ != State::kUnattached || !socket.is_open()) {
    platform::SetLastError(static_cast<std::uint32_t>(platform::WSAEINVAL));
    return false;
  }
  std::error_code error;
  asio::ip::tcp::endpoint peer = socket.remote_endpoint(error);
  if (!error) peer_ = peer;
  platform::StreamHandler& handler = *this;
  connection_ = std::make_unique<platform::StreamConnection>(loop_, std::move(socket), handler,
                                                             kReadBufferStart);
  return BeginAttach();
}

bool CCstaTcpConPh3::AttachWithoutSocketForTest(const asio::ip::tcp::endpoint& peer,
                                                FrameSinkForTest sink) {
  if (state_ != State::kUnattached || !sink) {
    platform::SetLastError(static_cast<std::uint32_t>(platform::WSAEINVAL));
    return false;
  }
  peer_ = peer;
  sinkForTest_ = std::move(sink);
  return BeginAttach();
}

bool CCstaTcpConPh3::BeginAttach() {
  state_ = State::kAccepted;
  // Posted rather than called, so the caller has its result before OnConnected runs. Until then
  // the state is kAccepted and SendFrame refuses.
  target_.Post([this] {
    NotificationHold hold(*this);
    NotifyConnected();
  });
  return true;
}

void CCstaTcpConPh3::ReceiveForTest(std::span<const std::uint8_t> octets) {
  // OnData's own hold ends with each call, but the loop reads state_ afterwards, so the object
  // needs a hold around the whole loop.
  NotificationHold hold(*this);
  while (!octets.empty() && state_ != State::kClosed) {
    std::size_t used = OnData(octets).used;
    // Without progress the same bytes would be fed forever.
    if (used == 0) break;
    octets = octets.subspan(used);
  }
}

void CCstaTcpConPh3::NotifyConnected() {
  // Both the posted task and OnData come here; whichever is first makes the notification, and the
  // other finds the state changed. A connection closed before then is never announced.
  if (state_ != State::kAccepted) return;
  // Set before the call, so that OnConnected can already send.
  state_ = State::kConnected;
  OnConnected();
}

bool CCstaTcpConPh3::SendFrame(const std::uint8_t* data, std::uint32_t length) {
  if (state_ != State::kConnected) {
    platform::SetLastError(kNotReady);
    return false;
  }
  // A null pointer is accepted only for an empty message.
  if (length >= kInvalidLength || (data == nullptr && length > 0)) {
    platform::SetLastError(static_cast<std::uint32_t>(platform::E_INVALIDARG));
    return false;
  }
  // Unlike the other refusals, this one leaves the last error untouched and only writes a trace
  // line.
  if (length >= kMessageLimit) {
    platform::OutputDebugString("\n\nMessage too long (max 3000 Bytes\n\n");
    return false;
  }
  std::size_t frameSize = link::client_frame::kHeaderSize + length;
  // A frame that fills the queue exactly to kMaxQueuedBytes is still accepted.
  if (refuseSendsForTest_ ||
      (connection_ && connection_->QueuedBytes() + frameSize > kMaxQueuedBytes)) {
    platform::SetLastError(kQueueFull);
    return false;
  }
  // Put together here: the connection copies it into a buffer it keeps for small writes.
  std::array<std::uint8_t, link::client_frame::kHeaderSize + kMessageLimit> assembled;
  const std::span<const std::uint8_t> frame(assembled.data(), frameSize);
  link::client_frame::WriteHeader(length, assembled.data());
  // memcpy must not be given a null pointer, even for zero bytes.
  if (length > 0) std::memcpy(assembled.data() + link::client_frame::kHeaderSize, data, length);
  if (!connection_) {
    sinkForTest_(frame);
    // Posted, so that OnFrameSent does not run inside SendFrame.
    target_.Post([this, frameSize] { OnSent(frameSize); });
    return true;
  }
  if (!connection_->Write(frame)) {
    platform::SetLastError(kNotReady);
    return false;
  }
  return true;
}

// Ends the connection quietly: no notification and no reference dropped. Frames already queued get
// up to kCloseDrainLimit to leave.
void CCstaTcpConPh3::Close() {
  if (state_ == State::kClosed) return;
  state_ = State::kClosed;
  if (connection_) connection_->CloseAfterDrain(kCloseDrainLimit);
  reader_.Reset();
}

// The close path with notification. Closing first makes a nested or repeated call return at once,
// so the reference the object starts with is dropped only once. The object may be gone on return
// unless the caller holds a reference.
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
  // OnConnected may have closed the connection; its bytes are then reported as used and so
  // discarded.
  if (state_ != State::kConnected) return platform::DataResult::Used(bytes.size());
  link::ClientFrameReader::Result result = reader_.Feed(bytes);
  DeliverReadResult(result);
  // The count was taken before delivery, so it stays valid even if OnMessage closed the connection
  // and reset the reader.
  return platform::DataResult::Used(result.used);
}

void CCstaTcpConPh3::DeliverReadResult(const link::ClientFrameReader::Result& result) {
  if (result.status == link::ClientFrameReader::Status::kMessage) {
    auto message = reader_.Message();
    OnMessage(message.data(), static_cast<std::uint32_t>(message.size()));
  } else if (result.status == link::ClientFrameReader::Status::kRejected) {
    if (result.rejection == link::ClientFrameReader::Rejection::kEmptyMessage) {
      platform::OutputDebugString("### Received zero Bytes\n");
    }
    // Reported for every kind of rejection; the connection stays open.
    OnReceiveError(link::ClientFrameReader::kReceiveErrorCode);
  }
}

void CCstaTcpConPh3::OnSent(std::size_t /*octets*/) {
  NotificationHold hold(*this);
  // Frames that drain after Close finish without a notification.
  if (state_ == State::kConnected) OnFrameSent();
}

void CCstaTcpConPh3::OnDisconnect(std::error_code error) {
  NotificationHold hold(*this);
  Disconnect(StreamEndCause(error));
}

}  // namespace korvane::dispatcher
