// A client of a dispatcher node over loopback TCP, for tests and benchmarks: it connects,
// sends messages in client frames and reads the messages of the dispatcher's frames.
//
// Nothing blocks but the connect (which the kernel completes without the dispatcher's
// loop): every wait runs `pump` between tries, so the dispatcher may share the caller's
// thread and loop, and ends at its limit on the platform clock.
//
// Thread rules: one thread uses a peer.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace korvane::testing {

class ClientPeer {
 public:
  using Octets = std::vector<std::uint8_t>;
  using Pump = std::function<void()>;
  static constexpr std::chrono::milliseconds kWait{5000};

  // Connects to 127.0.0.1:port; IsOpen() says whether that worked.
  ClientPeer(std::uint16_t port, Pump pump);
  ~ClientPeer();
  ClientPeer(const ClientPeer&) = delete;
  ClientPeer& operator=(const ClientPeer&) = delete;

  bool IsOpen() const { return socket_ >= 0; }

  // One message in a frame as the provider's link server writes it (26, 80 | high byte,
  // low byte, the message).
  bool Send(std::span<const std::uint8_t> message);
  // The octets as they are.
  bool SendRaw(std::span<const std::uint8_t> octets);

  // The next whole message; none when none came within `limit` or the stream ended first.
  std::optional<Octets> NextMessage(std::chrono::milliseconds limit = kWait);
  // True once the dispatcher has closed the connection (messages before the close are
  // kept for NextMessage).
  bool WaitClosed(std::chrono::milliseconds limit = kWait);
  // Runs the pump for `duration` and says whether nothing arrived meanwhile.
  bool StaysQuiet(std::chrono::milliseconds duration);
  // Closes this end.
  void Close();

 private:
  // Reads what is there; false once the peer has closed or the socket failed.
  bool ReadAvailable();
  std::optional<Octets> TakeMessage();

  int socket_ = -1;
  Pump pump_;
  Octets received_;
  bool ended_ = false;
};

}  // namespace korvane::testing
