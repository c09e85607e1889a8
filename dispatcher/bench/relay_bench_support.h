// What the relay benchmarks share: a scratch root, the dispatcher with one node linked to
// the simulated PBX node through the real link server, logged-in clients as bare
// nonblocking sockets that count the dispatcher's messages, and plain loopback socket
// pairs for the baselines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korvane/codec/entry_points.h"
#include "korvane/dispatcher/node_object.h"
#include "korvane/dispatcher/qvr_proxy.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/dispatcher_config_testing/dispatcher_database.h"
#include "korvane/pbx_node_sim/pbx_node.h"
#include "korvane/platform/event_log.h"

namespace korvane::bench {

using Octets = std::vector<std::uint8_t>;

// KORVANE_ROOT at a fresh directory while it lives, the trace lines in a file there.
class ScratchRoot {
 public:
  ScratchRoot();
  ~ScratchRoot();

 private:
  std::string path_;
};

bool RaiseDescriptorLimit(std::size_t needed);
// The message in the frame a client writes.
Octets Framed(const Octets& message);

// A client socket and where it stands in the frames it reads; the last message read.
struct FrameSocket {
  int fd = -1;
  std::uint8_t header[3] = {};
  std::uint8_t headerHeld = 0;
  std::size_t bodyLeft = 0;
  std::size_t messages = 0;
  Octets last;

  ~FrameSocket();
  // Reads what is there, counting whole messages.
  void Read();
  bool Write(const Octets& octets) const;
};

// A nonblocking TCP socket connected to the loopback port; -1 when it cannot connect.
int ConnectLoopback(std::uint16_t port);
// Two connected loopback TCP sockets, both nonblocking.
bool SocketPair(int& a, int& b);

// The dispatcher, its node and the simulated PBX node it links to.
class RelaySetup {
 public:
  RelaySetup();
  ~RelaySetup();

  // False with the reason in `error` when something could not be set up.
  bool Start(std::string& error);
  // A client connected and logged in (its AARE and poll read).
  bool AddClient(std::string& error);
  // The port the dispatcher's node takes clients on, and the framed login a client sends.
  std::uint16_t ClientPort() const;
  Octets ClientLogin() const;
  // Runs the dispatcher's loop until every client has at least `count` messages (or 30 s).
  bool RunUntilEveryClientHas(std::size_t count);
  void RunFor(int milliseconds);

  pbx_node_sim::PbxNode& pbx() { return *pbx_; }
  std::vector<std::unique_ptr<FrameSocket>>& clients() { return clients_; }

 private:
  ScratchRoot root_;
  platform::EventLogCaptureForTest quietLog_;
  std::unique_ptr<pbx_node_sim::PbxNode> pbx_;
  std::unique_ptr<testing::DispatcherDatabase> database_;
  configdb::CQVRConfig config_;
  dispatcher::CProtoService* node_ = nullptr;
  std::unique_ptr<dispatcher::CQVRProxy> proxy_;
  std::vector<std::unique_ptr<FrameSocket>> clients_;
};

}  // namespace korvane::bench
