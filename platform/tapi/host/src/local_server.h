// The host's local socket: a Unix stream acceptor on the host's loop that reads
// frames (client/host_frame.h) from peers of the host's own user and answers
// each through a handler, in order. The socket lies in an owner-only
// directory; a stale socket file is replaced, a live one refuses the start.
// Everything runs on the loop's thread; Start and Stop are called there too.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "korvane/platform/event_loop.h"
#include "korvane/tapi/client/host_frame.h"

namespace korvane::tapi::host {

// What a connection keeps between its frames (the phones it opened).
struct ClientSession {
  std::vector<std::uint32_t> openPhones;  // host phone handles
};

class LocalServer {
 public:
  // The reply body (i32 result first) for a request frame.
  using Handler = std::function<client::Bytes(const client::Frame&, ClientSession&)>;
  // Called when a connection ends, with what it kept.
  using CloseHook = std::function<void(ClientSession&)>;

  static std::unique_ptr<LocalServer> Start(asio::io_context& context,
                                            const std::filesystem::path& path, Handler handler,
                                            CloseHook onClose, std::string* error);
  ~LocalServer();
  void Stop();

  struct State;

 private:
  explicit LocalServer(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace korvane::tapi::host
