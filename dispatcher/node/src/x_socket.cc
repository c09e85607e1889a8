// A client connection: its notifications, sending, the association response and the poll.
#include "korvane/dispatcher/x_socket.h"

#include <array>
#include <sstream>

#include "korvane/codec/entry_points.h"
#include "korvane/codec_units/csta_units.h"
#include "korvane/dispatcher/message_table.h"
#include "korvane/dispatcher/service_event.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/event_log.h"
#include "trace_output.h"

namespace korvane::dispatcher {

namespace units = codec::units;

namespace {

constexpr std::int32_t kTickMilliseconds = 1000;

}  // namespace

CXSocket::CXSocket(CProtoService& owner, platform::EventLoop& loop)
    : CCstaTcpConPh3(loop), owner_(owner) {}

// The disconnect notification ran on the close path, if ever: it does not run again.
CXSocket::~CXSocket() = default;

std::string CXSocket::Number() const { return "[" + std::to_string(connectionNumber_) + "]"; }

// Returns before any output while the switch is off, but the argument is built by then; callers
// with costly text, such as SendCsta, test the switch themselves first.
void CXSocket::TraceLine(std::string_view text) const {
  if (!traceSwitch_) return;
  WriteTraceLine({"\nQVR.Client: ", peerAddress_.empty() ? "Client IP not known" : peerAddress_,
                  " : ", text, "\n"});
}

bool CXSocket::SendCsta(const CSTA3V6::CSTAMsg& message) {
  // After a lost frame the client must not get later ones: it is closing.
  if (closeDeferred_) return false;
  if (traceSwitch_) {
    std::ostringstream text;
    codec::PrintMessage(message, text);
    TraceLine(text.str());
  }
  std::array<std::uint8_t, codec::kEncodeBlockSize> buffer;
  const std::size_t length = codec::EncodeMessage(message, buffer.data(), buffer.size());
  // A length of 0 is the encoder's failure: nothing reaches the socket, and the event is a CSTA
  // error, not a link error.
  if (length == 0) {
    const char* text = "Message Encode to Client FAILED";
    TraceLine(text);
    LogServiceEvent(platform::EVENTLOG_ERROR_TYPE, kCategoryActivity, kEventCstaError, text);
    return false;
  }
  return SendEncoded({buffer.data(), length});
}

bool CXSocket::SendEncoded(std::span<const std::uint8_t> unit) {
  if (closeDeferred_) return false;
  if (SendFrame(unit.data(), static_cast<std::uint32_t>(unit.size()))) {
    if (traceSwitch_) {
      TraceLine("S_to_C" + Number() + ": " + CProtoService::MaskedHex(unit.data(), unit.size()));
    }
    return true;
  }
  const std::string text =
      "STATUS: Client, cannot send to client " + Number() + " , Close() Socket";
  TraceLine(text);
  // The close goes through the client list because a send can run inside a walk over the clients,
  // where this connection must not vanish at once.
  owner_.Clients().CloseAfterFailedSend(*this);
  LogServiceEvent(platform::EVENTLOG_ERROR_TYPE, kCategoryLink, kEventSendToClientFailed, text);
  return false;
}

// The response needs three things at once: the node's association, a connection ready to send and
// a login still to be answered. They come in varying order, so a call made too early does nothing
// and a later one succeeds.
void CXSocket::TryAare() {
  if (owner_.IsAssociationUp() && readyToAnswer_ && aarePending_) {
    SendAare();
    aarePending_ = false;
  }
}

void CXSocket::SendAare() {
  if (!aarePending_) return;
  aarePending_ = false;
  // A response that could not go out closed the connection: no poll follows it.
  if (!SendCsta(units::Aare(true, owner_.ApsStamp(), owner_.SystemVersion()))) return;
  aareSent_ = true;
  // If the node is associated but not yet established, aareSent_ stays set and a later
  // PollSystemStatus call sends the poll.
  if (owner_.IsEstablished()) PollSystemStatus();
}

// Needs a response already sent and no earlier poll. As pollSent_ is not cleared here, further
// calls send nothing.
void CXSocket::PollSystemStatus() {
  if (pollSent_ || !aareSent_) return;
  SendCsta(units::SystemStatusInvoke(owner_.GetNextInvokeId()));
  pollSent_ = true;
  aareSent_ = false;
  pollCountdown_ = owner_.InvokeTimeoutMs();
  pollAnswered_ = false;
}

void CXSocket::DoorTick() {
  if (loggedIn_) return;
  const std::uint64_t now = platform::CurrentClock().SteadyMilliseconds();
  if (waitingLogin_ && now >= waitingLogin_->dueMs) {
    const std::optional<Login> login = std::move(waitingLogin_->login);
    // Cleared before the answer, so that a later tick cannot answer the same login again.
    waitingLogin_.reset();
    AnswerLogin(login);
    return;
  }
  const auto deadline = std::chrono::milliseconds(owner_.Door().LoginDeadline());
  // Closed at once even inside a walk: a connection not logged in holds no records.
  if (!waitingLogin_ && now - acceptedAtMs_ >= static_cast<std::uint64_t>(deadline.count())) {
    TraceLine(" STATUS: Client " + Number() + " did not log in in time, Close() Socket");
    Disconnect(kLoginTimeoutCause);
  }
}

void CXSocket::ClientTick() {
  DoorTick();
  // DoorTick may just have closed the connection; its poll is then no longer counted.
  if (!IsConnected()) return;
  if (!pollSent_ || pollAnswered_) return;
  // Tested before the subtraction: from 5000 the fifth tick finds 1000 and reports. The equality
  // needs a timeout in whole seconds.
  const bool due = pollCountdown_ == kTickMilliseconds;
  pollCountdown_ -= kTickMilliseconds;
  if (!due) return;
  TraceLine("Result on SystemStatus missing");
  LogServiceEvent(platform::EVENTLOG_WARNING_TYPE, kCategoryNeedAttention, kEventFailure,
                  "Client: " + peerAddress_ + " Result on SystemStatus missing");
  // Stops the countdown, so a missing answer is reported once and the client stays connected.
  pollAnswered_ = true;
}

// --- notifications ----------------------------------------------------------------------

void CXSocket::OnConnected() {
  TraceLine(" STATUS: Client connected " + Number());
  readyToAnswer_ = true;
  // A failed attempt may drop this very client while its notification still runs.
  if (!owner_.OpenNodeLink()) owner_.OnNodeLinkLost();
  TryAare();
}

void CXSocket::OnDisconnected(std::int32_t cause) {
  TraceLine(" STATUS: Client disconnect " + Number() + ": cause = (" + std::to_string(cause) + ")");
  readyToAnswer_ = false;
}

void CXSocket::OnFrameSent() { readyToAnswer_ = true; }

// The reader cannot find the next frame after one it cannot follow: the stream ends here.
void CXSocket::OnReceiveError(std::uint32_t code) {
  const std::string text = ": <#3>Error<#> [" + peerAddress_ + "] = (" + std::to_string(code) + ")";
  TraceLine(text);
  owner_.Door().Records().Log(peerAddress_, platform::EVENTLOG_ERROR_TYPE, kCategoryLink,
                              kEventMessageLost, text);
  Disconnect(kBadStreamCause);
}

void CXSocket::OnLastRelease() { owner_.RemoveClient(position_); }

}  // namespace korvane::dispatcher
