/*
 * Carries one request at a time to the TAPI host over a Unix stream socket and blocks for the
 * reply. Connect yields an object that owns the descriptor; Call writes a frame, reads the length
 * prefix, then the remainder, and splits the body into result and fields. A failed Call may leave
 * the stream in the middle of a frame.
 */
#include "korvane/tapi/client/host_connection.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "korvane/platform/locations.h"

namespace korvane::tapi::client {

std::filesystem::path HostSocketPath() {
  return platform::RootDirectory() / "telephony" / "tapihost.sock";
}

std::unique_ptr<HostConnection> HostConnection::Connect(std::string* error) {
  const std::string path = HostSocketPath().string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Equality is refused too, because the terminating zero copied below needs the last byte.
  if (path.size() >= sizeof address.sun_path) {
    *error = "socket path too long: " + path;
    return nullptr;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = std::string("socket: ") + std::strerror(errno);
    return nullptr;
  }
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    *error = "no TAPI host at " + path + ": " + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<HostConnection>(new HostConnection(fd));
}

HostConnection::~HostConnection() { ::close(fd_); }

bool HostConnection::WriteAll(ByteSpan bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that could end
    // the process.
    const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool HostConnection::ReadExactly(std::uint8_t* into, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::recv(fd_, into + done, size - done, 0);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the host closed the connection before all bytes came.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<Reply> HostConnection::Call(FrameType type, ByteSpan body) {
  if (body.size() > kMaxFrameBody || !WriteAll(EncodeFrame(type, body))) return std::nullopt;
  Bytes buffer(4);
  if (!ReadExactly(buffer.data(), 4)) return std::nullopt;
  // The prefix alone is parsed first, so a length that ParseFrame rejects ends the call before the
  // buffer grows.
  ParseResult header = ParseFrame(buffer);
  if (header.status == ParseStatus::kBad) return std::nullopt;
  const std::uint32_t length = BodyReader(buffer).U32();
  // The length counts type and body: a result plus one u32 field gives 4 + 4 + 4 = 12, so the
  // buffer becomes 16 bytes.
  buffer.resize(4 + length);
  if (!ReadExactly(buffer.data() + 4, length)) return std::nullopt;
  ParseResult parsed = ParseFrame(buffer);
  if (parsed.status != ParseStatus::kGood || parsed.frame.type != type) return std::nullopt;
  BodyReader reader(parsed.frame.body);
  Reply reply;
  reply.result = reader.I32();
  ByteSpan fields = reader.Rest();
  // A body shorter than the four result bytes fails here.
  if (!reader.ok()) return std::nullopt;
  reply.fields.assign(fields.begin(), fields.end());
  return reply;
}

}  // namespace korvane::tapi::client
