// CXSocket: one client connection of a node object (CProtoService), from accept to
// removal. It associates the client (the association request's login goes to the
// dispatcher's login check; the positive response goes out once the node's own
// association is up), answers a release request and closes, polls the client once with a
// systemStatus invoke once the node's link is established, rejects undecodable input and
// takes the configuration applet's reload frame (the single byte 'A', from a loopback
// peer only). Remote operations are taken only from a client whose login was accepted.
//
// The message handling needs no socket: a connection attached without one
// (CCstaTcpConPh3::AttachWithoutSocketForTest) runs the same code.
//
// Traces: connection lines ("\nQVR.Client: <peer> : <text>\n") while the trace switch is
// on; every unit as hex (passwords masked) and as text, both made only then.
//
// Life: the node owns the connection. Its disconnect notification runs once; the last
// release hands it back to the node, which removes it from its list and destroys it later
// from the loop, never inside one of its notifications.
//
// Thread rules: the node's loop thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "korvane/dispatcher/csta_tcp_con_ph3.h"
#include "korvane/dispatcher/node_object.h"

namespace CSTA3V6 {
class CSTAMsg;
class AARQ_apdu;
class ACSE_apdu;
}  // namespace CSTA3V6

namespace korvane::dispatcher {

class CXSocket final : public CCstaTcpConPh3 {
 public:
  // Closing causes of the connections the dispatcher ends itself.
  static constexpr std::int32_t kRefusedCause = 10061;       // WSAECONNREFUSED
  static constexpr std::int32_t kSendFailedCause = 10065;    // WSAEHOSTUNREACH
  static constexpr std::int32_t kLoginTimeoutCause = 10060;  // WSAETIMEDOUT
  static constexpr std::int32_t kBadStreamCause = 10053;     // WSAECONNABORTED

  // The login of an association request.
  struct Login {
    std::string name;
    std::string password;
  };

  CXSocket(CProtoService& owner, platform::EventLoop& loop);
  ~CXSocket() override;

  // Renders (while tracing), encodes and sends one unit; true when the frame was handed to
  // the socket. A failed send closes the connection (cause 10065), inside a walk of the
  // node when the walk ends; until then nothing more is sent to it.
  bool SendCsta(const CSTA3V6::CSTAMsg& message);
  // As SendCsta for a unit encoded already; while tracing, SendCsta (which renders it) is
  // the one to use.
  bool SendEncoded(std::span<const std::uint8_t> unit);
  // The positive association response, when the node's association is up, the connection
  // is ready to answer and the response is pending.
  void TryAare();
  // The positive association response, if pending; then the poll, when the node is
  // established.
  void SendAare();
  // The one systemStatus poll of the connection's life, once its response went out.
  void PollSystemStatus();
  // The per-second step: a connection not logged in by the deadline is closed, a login
  // that waited its time is answered; the missing poll result is reported once, after the
  // node's invoke time-out.
  void ClientTick();
  void TraceLine(std::string_view text) const;

  std::int32_t ConnectionNumber() const { return connectionNumber_; }
  const std::string& PeerAddress() const { return peerAddress_; }
  void SetTraceSwitch(bool on) { traceSwitch_ = on; }
  bool IsTracing() const { return traceSwitch_; }
  bool IsLoggedIn() const { return loggedIn_; }
  bool IsApplicationLogin() const { return applicationLogin_; }
  bool IsAarePending() const { return aarePending_; }
  bool WasPolled() const { return pollSent_; }

 protected:
  void OnConnected() override;
  void OnDisconnected(std::int32_t cause) override;
  void OnFrameSent() override;
  void OnMessage(const std::uint8_t* data, std::uint32_t length) override;
  void OnReceiveError(std::uint32_t code) override;
  void OnLastRelease() override;

 private:
  friend class CProtoService;
  friend class CNodeClients;

  void HandleMessage(const std::uint8_t* data, std::uint32_t length);
  void OnAcse(const CSTA3V6::ACSE_apdu& acse);
  void Associate(const CSTA3V6::AARQ_apdu& aarq);
  // The login check and the answer; none: a request without a login.
  void AnswerLogin(const std::optional<Login>& login);
  void Refused();
  // The client port's step: the login deadline and a waiting login.
  void DoorTick();
  void Refuse();
  void OnUndecodable(const std::uint8_t* data, std::uint32_t length);
  bool IsLoopbackPeer() const;
  // "[<number>]"
  std::string Number() const;

  CProtoService& owner_;
  std::int32_t connectionNumber_ = 0;
  bool readyToAnswer_ = false;
  bool aarePending_ = false;
  bool loggedIn_ = false;
  bool applicationLogin_ = false;
  bool pollAnswered_ = true;
  CNodeClients::List::iterator position_;
  bool listed_ = false;  // position_ is in the node's list
  bool pollSent_ = false;
  bool aareSent_ = false;
  std::int32_t pollCountdown_ = 3;  // ms
  bool traceSwitch_ = false;
  bool closeDeferred_ = false;  // a send failed inside a walk: closed when it ends
  std::string peerAddress_;
  std::uint64_t acceptedAtMs_ = 0;  // platform clock
  // A login from an address with refused logins behind it, until its wait ends.
  struct WaitingLogin {
    std::optional<Login> login;
    std::uint64_t dueMs = 0;
  };
  std::optional<WaitingLogin> waitingLogin_;
};

}  // namespace korvane::dispatcher
