/*
 * Carries length-framed messages over a non-blocking loopback socket. Sending adds a three-octet
 * header and retries until the whole frame is out; receiving collects raw octets in a buffer from
 * which whole messages are cut, so frames may arrive split or joined. Between tries the loops run
 * the caller's pump, which lets a dispatcher on the same thread make progress. The end of the
 * stream is remembered apart from the socket, so what came before it can still be read.
 */
#include "korvane/dispatcher_testing/client_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "korvane/platform/clock.h"

namespace korvane::testing {

namespace {

constexpr std::size_t kHeaderSize = 3;

// Strictly later than the deadline, so even a limit of 0 ms allows a first try.
bool Expired(std::uint64_t deadline) {
  return platform::CurrentClock().SteadyMilliseconds() > deadline;
}

std::uint64_t DeadlineAfter(std::chrono::milliseconds limit) {
  return platform::CurrentClock().SteadyMilliseconds() + static_cast<std::uint64_t>(limit.count());
}

}  // namespace

ClientPeer::ClientPeer(std::uint16_t port, Pump pump) : pump_(std::move(pump)) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The socket turns non-blocking only after the connect, which can then be judged by its result
  // alone.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
    ::close(fd);
    return;
  }
  // Messages sent back to back leave at once, not after the peer's delayed acknowledgement.
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // Set last, so an open peer is always connected and non-blocking.
  socket_ = fd;
}

ClientPeer::~ClientPeer() { Close(); }

void ClientPeer::Close() {
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
}

bool ClientPeer::Send(std::span<const std::uint8_t> message) {
  Octets frame(kHeaderSize + message.size());
  frame[0] = 0x26;
  // The length has 15 bits, so a message may hold at most 32767 octets. 300 octets give 0x81 0x2C.
  frame[1] = static_cast<std::uint8_t>(0x80 | (message.size() >> 8));
  frame[2] = static_cast<std::uint8_t>(message.size() & 0xFF);
  std::copy(message.begin(), message.end(), frame.begin() + kHeaderSize);
  return SendRaw(frame);
}

bool ClientPeer::SendRaw(std::span<const std::uint8_t> octets) {
  std::size_t sent = 0;
  const std::uint64_t deadline = DeadlineAfter(kWait);
  while (socket_ >= 0 && sent < octets.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the process.
    ssize_t n = ::send(socket_, octets.data() + sent, octets.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !Expired(deadline)) {
      pump_();
    } else {
      return false;
    }
  }
  return socket_ >= 0;
}

bool ClientPeer::ReadAvailable() {
  if (socket_ < 0 || ended_) return false;
  std::uint8_t chunk[4096];
  for (;;) {
    ssize_t n = ::recv(socket_, chunk, sizeof chunk, 0);
    if (n > 0) {
      received_.insert(received_.end(), chunk, chunk + n);
      continue;
    }
    // Nothing more to read for now: the connection is still up.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n < 0 && errno == EINTR) continue;
    ended_ = true;  // closed by the peer, or reset
    return false;
  }
}

// The dispatcher writes 0x80 | length / 256 and length % 256.
std::optional<ClientPeer::Octets> ClientPeer::TakeMessage() {
  if (received_.size() < kHeaderSize) return std::nullopt;
  const std::size_t length = std::size_t{received_[1] & 0x7Fu} * 256 + received_[2];
  // A partial frame stays buffered. Header octets 0x81 0x2C mean 1 * 256 + 44 = 300, so 303 octets
  // must be there.
  if (received_.size() < kHeaderSize + length) return std::nullopt;
  Octets message(received_.begin() + kHeaderSize, received_.begin() + kHeaderSize + length);
  received_.erase(received_.begin(), received_.begin() + kHeaderSize + length);
  return message;
}

std::optional<ClientPeer::Octets> ClientPeer::NextMessage(std::chrono::milliseconds limit) {
  const std::uint64_t deadline = DeadlineAfter(limit);
  for (;;) {
    ReadAvailable();
    // Tried before the end is checked, so messages that came ahead of a close are still delivered.
    if (std::optional<Octets> message = TakeMessage()) return message;
    if (ended_ || socket_ < 0 || Expired(deadline)) return std::nullopt;
    pump_();
  }
}

bool ClientPeer::WaitClosed(std::chrono::milliseconds limit) {
  const std::uint64_t deadline = DeadlineAfter(limit);
  while (!ended_ && socket_ >= 0 && !Expired(deadline)) {
    if (ReadAvailable()) pump_();
  }
  return ended_;
}

bool ClientPeer::StaysQuiet(std::chrono::milliseconds duration) {
  const std::uint64_t deadline = DeadlineAfter(duration);
  const std::size_t before = received_.size();
  while (!Expired(deadline)) {
    ReadAvailable();
    pump_();
  }
  // Compares sizes, so messages buffered earlier do not count, while even part of a frame does.
  return received_.size() == before && !ended_;
}

}  // namespace korvane::testing
