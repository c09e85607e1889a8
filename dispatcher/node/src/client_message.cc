// One message from a client: association, release, the reload frame, undecodable input.
#include <exception>
#include <optional>
#include <sstream>
#include <string>

#include "korvane/codec_units/csta_units.h"
#include "korvane/dispatcher/message_table.h"
#include "korvane/dispatcher/qvr_proxy.h"
#include "korvane/dispatcher/service_event.h"
#include "korvane/dispatcher/x_socket.h"
#include "korvane/link_framing/reload_frame.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/event_log.h"

namespace korvane::dispatcher {

namespace units = codec::units;

namespace {

using namespace CSTA3V6;

// LoginClient's answer for an application login; zero there means refused, and other values are
// accepted as ordinary logins.
constexpr std::int32_t kApplicationLogin = -1;

// The login of an association request: calling-authentication-value, external, encoding
// single-ASN1-type, External-authentication, sender-authentication. None when a part is
// missing.
std::optional<CXSocket::Login> LoginOf(const AARQ_apdu& aarq) {
  const Authentication_value* value = aarq.calling_authentication_value;
  if (value == nullptr || value->choiceId != Authentication_value::externalCid ||
      value->external == nullptr || value->external->encoding == nullptr) {
    return std::nullopt;
  }
  const EncodingPassword& encoding = *value->external->encoding;
  if (encoding.choiceId != EncodingPassword::single_ASN1_typeCid ||
      encoding.single_ASN1_type == nullptr ||
      encoding.single_ASN1_type->sender_authentication == nullptr) {
    return std::nullopt;
  }
  const Sender_authentication& sender = *encoding.single_ASN1_type->sender_authentication;
  // Copies the two strings, because the login may have to wait after the decoded message it came
  // from is gone.
  return CXSocket::Login{std::string(sender.authentication_name.View()),
                         std::string(sender.authentication_password.View())};
}

}  // namespace

void CXSocket::OnMessage(const std::uint8_t* data, std::uint32_t length) {
  CNodeClients::Walk walk(owner_.Clients());
  try {
    HandleMessage(data, length);
  } catch (const std::exception&) {
    // An exception ends here: the rest of the message is dropped, and this handler neither answers
    // the client nor closes the connection.
    const char* text = "\n\nMessage Decode from Client FAILED\n\n";
    TraceLine(text);
    owner_.Door().Records().Log(peerAddress_, platform::EVENTLOG_ERROR_TYPE, kCategoryActivity,
                                kEventCstaError, text);
  }
}

void CXSocket::HandleMessage(const std::uint8_t* data, std::uint32_t length) {
  // Traced before decoding, so that input which then fails to decode still shows up in the trace.
  if (traceSwitch_)
    TraceLine(" R_From_C" + Number() + ": " + CProtoService::MaskedHex(data, length));
  CSTAMsg message;
  if (!codec::DecodeMessage(message, data, length)) {
    OnUndecodable(data, length);
    return;
  }
  if (traceSwitch_) {
    std::ostringstream text;
    codec::PrintMessage(message, text);
    TraceLine(text.str());
  }
  // Association messages are taken at any time, but requests only after a login; whatever fits
  // neither branch is dropped without an answer.
  if (message.choiceId == CSTAMsg::aCSECid && message.aCSE != nullptr) {
    OnAcse(*message.aCSE);
  } else if (message.choiceId == CSTAMsg::rOSECid && message.rOSE != nullptr && loggedIn_) {
    owner_.OnClientRequest(*this, message);
  }
}

void CXSocket::OnAcse(const ACSE_apdu& acse) {
  if (acse.choiceId == ACSE_apdu::aarqCid && acse.aarq != nullptr) {
    Associate(*acse.aarq);
  } else if (acse.choiceId == ACSE_apdu::rlrqCid) {
    // The response has to go out before the disconnect, while there is still a connection to carry
    // it.
    SendCsta(units::Rlre());
    Disconnect(0);
  }
}

void CXSocket::Associate(const AARQ_apdu& aarq) {
  // One attempt at a time: a request while one waits is dropped.
  if (waitingLogin_ || loggedIn_) return;
  const std::chrono::seconds delay = owner_.Door().LoginDelay(peerAddress_);
  if (delay.count() > 0) {
    // The wait does not block: the login is parked with a deadline on the steady clock, which
    // changes of the wall clock do not move. A delay of 4 seconds at 10000 ms gives the deadline
    // 14000.
    const std::uint64_t now = platform::CurrentClock().SteadyMilliseconds();
    waitingLogin_ =
        WaitingLogin{LoginOf(aarq), now + static_cast<std::uint64_t>(delay.count()) * 1000};
    return;
  }
  AnswerLogin(LoginOf(aarq));
}

void CXSocket::AnswerLogin(const std::optional<Login>& login) {
  if (!login) {
    // Nothing to check: a refused login, whatever the login check would say.
    if (owner_.Door().Records().Admit(peerAddress_, kEventLoginRefused)) {
      // Only the report depends on Admit; the refusal below happens either way and counts towards
      // the delay of this address.
      CQVRProxy::ReportWrongLogin(peerAddress_);
    }
    Refused();
    return;
  }
  const std::int32_t answer = owner_.LoginClient(peerAddress_, login->name, login->password);
  if (answer == 0) {
    Refused();
    return;
  }
  // Forgets earlier refusals from this address, so a later mistyped password starts counting from
  // zero again.
  owner_.Door().NoteAccepted(peerAddress_);
  // Set before the readiness test: when the node is not associated or the client not ready, the
  // flag stays up to mark the response as still owed, while the login itself already counts.
  aarePending_ = true;
  loggedIn_ = true;
  applicationLogin_ = answer == kApplicationLogin;
  if (owner_.IsAssociationUp() && readyToAnswer_) {
    SendAare();
    return;
  }
  TraceLine(" Not Ready to send AARE, Node connected " +
            std::to_string(owner_.IsAssociationUp() ? 1 : 0) + ", AAREhastobesent " +
            std::to_string(aarePending_ ? 1 : 0) + ", ReadyToAnswer " +
            std::to_string(readyToAnswer_ ? 1 : 0));
}

void CXSocket::Refused() {
  // True on the refusal that brings the count to the limit, which is also the first count for
  // which LoginDelay returns a wait; further refusals add no log entry.
  if (owner_.Door().NoteRefused(peerAddress_)) {
    const std::string text = "Logins from " + peerAddress_ +
                             " wait before they are answered after repeated refused logins";
    TraceLine(text);
    LogServiceEvent(platform::EVENTLOG_WARNING_TYPE, kCategoryNeedAttention, kEventLoginRefused,
                    text);
  }
  Refuse();
}

void CXSocket::Refuse() {
  SendCsta(units::Aare(false, owner_.ApsStamp(), owner_.SystemVersion()));
  Disconnect(kRefusedCause);
  // Clears the login state, so that requests from this client no longer pass the check in
  // HandleMessage.
  loggedIn_ = false;
  applicationLogin_ = false;
}

void CXSocket::OnUndecodable(const std::uint8_t* data, std::uint32_t length) {
  // The reload frame is not a CSTA message, so it is looked for here, after decoding has failed. A
  // remote sender gets the same reject as for any other undecodable input.
  if (link::reload_frame::IsReloadBody(data, length)) {
    if (IsLoopbackPeer()) {
      owner_.ReloadFromClient();
      return;
    }
    // The applet asks from this machine only; from elsewhere the frame is just bad input.
    TraceLine(" Reload request from a remote client refused");
  }
  SendCsta(units::UnrecognisedApduReject());
}

bool CXSocket::IsLoopbackPeer() const {
  const std::optional<asio::ip::tcp::endpoint> peer = PeerEndpoint();
  // A peer whose endpoint cannot be read counts as remote.
  if (!peer) return false;
  asio::ip::address address = peer->address();
  // A dual-stack socket shows an IPv4 peer as a mapped IPv6 address, which the IPv6 loopback test
  // does not recognise; it is unwrapped so that the IPv4 test applies.
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
  }
  return address.is_loopback();
}

}  // namespace korvane::dispatcher
