// A blocking connection from a local client to the running TAPI host.
//
// The host listens on HostSocketPath(), a Unix stream socket below the root in
// an owner-only directory; it serves peers of its own user only. Each Call
// sends one request frame and waits for its reply. A connection is used by one
// thread at a time; Connect and HostSocketPath are safe from any thread.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "korvane/tapi/client/host_frame.h"

namespace korvane::tapi::client {

// RootDirectory()/telephony/tapihost.sock.
std::filesystem::path HostSocketPath();

struct Reply {
  std::int32_t result = 0;
  Bytes fields;  // the reply body after the result
};

class HostConnection {
 public:
  // Null with a text in *error when no host answers at HostSocketPath().
  static std::unique_ptr<HostConnection> Connect(std::string* error);
  ~HostConnection();
  HostConnection(const HostConnection&) = delete;
  HostConnection& operator=(const HostConnection&) = delete;

  // Nothing when the connection broke or the reply does not match the request.
  std::optional<Reply> Call(FrameType type, ByteSpan body);

 private:
  explicit HostConnection(int fd) : fd_(fd) {}
  bool WriteAll(ByteSpan bytes);
  bool ReadExactly(std::uint8_t* into, std::size_t size);

  int fd_;
};

}  // namespace korvane::tapi::client
