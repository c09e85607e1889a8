/*
 * Builds the rig on which the relay benchmarks run: a simulated PBX node, a dispatcher linked to
 * it, and loopback clients that speak the three-octet frame format. RelaySetup starts the parts in
 * dependency order and then drives everything from the calling thread, alternating nonblocking
 * client reads with polls of that thread's event loop. Progress is measured by each FrameSocket's
 * running message count. SocketPair supplies bare connections for baselines without a dispatcher.
 */
#include "relay_bench_support.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "korvane/pbx_node_sim/call_control_handler.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/event_loop.h"

namespace korvane::bench {

namespace {

// The module handle is not closed, so the module stays loaded after registration.
bool RegisterLinkServer() {
  void* module = ::dlopen(KORVANE_ASN1_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return false;
  auto registerServer =
      reinterpret_cast<platform::HRESULT (*)()>(::dlsym(module, "DllRegisterServer"));
  return registerServer != nullptr && registerServer() == platform::S_OK;
}

// Adds O_NONBLOCK to the flags already set. TCP_NODELAY keeps small frames from waiting for
// earlier ones to be acknowledged, which would distort the timings.
void Nonblocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

// Connects while the socket still blocks, so the result is final on return; only then is it made
// nonblocking.
int ConnectLoopback(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  Nonblocking(fd);
  return fd;
}

ScratchRoot::ScratchRoot() {
  // mkdtemp replaces the X's in place, so the pattern has to be a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "korvane-bench-XXXXXX").string();
  path_ = ::mkdtemp(pattern.data());
  ::setenv("KORVANE_ROOT", path_.c_str(), 1);
  ::setenv("KORVANE_TRACE_FILE", (path_ + "/trace.log").c_str(), 1);
}

ScratchRoot::~ScratchRoot() {
  ::unsetenv("KORVANE_TRACE_FILE");
  ::unsetenv("KORVANE_ROOT");
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// Raises only the soft limit, and only as far as the hard limit permits; a limit that already
// suffices is left alone.
bool RaiseDescriptorLimit(std::size_t needed) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur >= needed) return true;
  if (limit.rlim_max < needed) return false;
  limit.rlim_cur = needed;
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// The length takes 15 bits, high part first, with the top bit of the second octet set. A 300-octet
// message (0x012C) gets the header 26 81 2C, which Read turns back into 1 * 256 + 44 = 300.
Octets Framed(const Octets& message) {
  Octets frame(3 + message.size());
  frame[0] = 0x26;
  frame[1] = static_cast<std::uint8_t>(0x80 | (message.size() >> 8));
  frame[2] = static_cast<std::uint8_t>(message.size() & 0xFF);
  std::copy(message.begin(), message.end(), frame.begin() + 3);
  return frame;
}

FrameSocket::~FrameSocket() {
  if (fd >= 0) ::close(fd);
}

// Header and body progress live in the struct, so a frame may be split anywhere between calls.
// Would-block, end of stream and errors all just end the call. `last` is a whole message only
// while bodyLeft is 0.
void FrameSocket::Read() {
  std::uint8_t chunk[16384];
  for (;;) {
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      if (bodyLeft > 0) {
        last.push_back(chunk[i]);
        if (--bodyLeft == 0) ++messages;
        continue;
      }
      header[headerHeld++] = chunk[i];
      if (headerHeld == 3) {
        headerHeld = 0;
        bodyLeft = static_cast<std::size_t>((header[1] & 0x7F) * 256 + header[2]);
        last.clear();
        // An empty body has no octet that could complete it, so it is counted here.
        if (bodyLeft == 0) ++messages;
      }
    }
  }
}

// A partial send counts as failure; the rest is not retried.
bool FrameSocket::Write(const Octets& octets) const {
  return ::send(fd, octets.data(), octets.size(), MSG_NOSIGNAL) ==
         static_cast<ssize_t>(octets.size());
}

bool SocketPair(int& a, int& b) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname then reports.
  socklen_t length = sizeof address;
  if (listener < 0 ||
      ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener >= 0) ::close(listener);
    return false;
  }
  // The listen backlog completes the connection before accept is called, so one thread can do both
  // ends.
  a = ConnectLoopback(ntohs(address.sin_port));
  b = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ::close(listener);
  if (a < 0 || b < 0) return false;
  Nonblocking(b);
  return true;
}

RelaySetup::RelaySetup() = default;

RelaySetup::~RelaySetup() {
  // Clients close first, then the proxy stops, and the loop runs briefly so that work already
  // posted finishes while the members still exist.
  clients_.clear();
  if (proxy_) proxy_->Stop();
  RunFor(20);
}

bool RelaySetup::Start(std::string& error) {
  if (!RegisterLinkServer()) {
    error = "the link server cannot be registered";
    return false;
  }
  pbx_ = std::make_unique<pbx_node_sim::PbxNode>(
      pbx_node_sim::DefaultPbxNodeSettings(),
      std::vector<pbx_node_sim::HandlerFactory>{pbx_node_sim::CallControlHandler::Factory()});
  // A true result from this Start means failure.
  if (pbx_->Start()) {
    error = "the simulated PBX node cannot listen";
    return false;
  }
  database_ = std::make_unique<testing::DispatcherDatabase>();
  database_->SetSetting("iSystem", std::int64_t{2});
  database_->SetSetting("iLineUsage", std::int64_t{9});
  // The node entry needs the port the simulator listens on, hence the simulator starts first.
  database_->AddNode(11, "Alpha", "127.0.0.1", pbx_->port(), 0, /*trace=*/false);
  proxy_ = std::make_unique<dispatcher::CQVRProxy>(
      [this] {
        auto made = std::make_unique<dispatcher::CProtoService>();
        // Borrowed pointer: ownership passes to the proxy with the return.
        node_ = made.get();
        return made;
      },
      [this] { return testing::LoadOnFirstUse(config_); });
  if (proxy_->Start() != 1 || node_ == nullptr) {
    error = "the dispatcher did not start its node";
    return false;
  }
  return true;
}

// Returns once the login is written, without waiting for the answer; RunUntilEveryClientHas
// collects that.
bool RelaySetup::AddClient(std::string& error) {
  auto client = std::make_unique<FrameSocket>();
  client->fd = ConnectLoopback(ClientPort());
  if (client->fd < 0 || !client->Write(ClientLogin())) {
    error = "a client cannot connect";
    return false;
  }
  clients_.push_back(std::move(client));
  platform::EventLoop::OfCurrentThread().Poll();
  return true;
}

std::uint16_t RelaySetup::ClientPort() const { return node_->ListenPortForTest(); }

Octets RelaySetup::ClientLogin() const {
  const configdb::CApplicationLogin& tsp = config_.loginTSP;
  return Framed(pbx_node_sim::EncodeUnit(pbx_node_sim::MakeAarq(tsp.sUser, tsp.sPassword)));
}

// Counts are totals since connecting, not per call: after 3 opening messages, two rounds of 2000
// reports wait for 2003 and then 4003. With no clients it returns true at once.
bool RelaySetup::RunUntilEveryClientHas(std::size_t count) {
  platform::EventLoop& loop = platform::EventLoop::OfCurrentThread();
  const std::uint64_t deadline = platform::CurrentClock().SteadyMilliseconds() + 30000;
  for (;;) {
    bool all = true;
    for (auto& client : clients_) {
      if (client->messages < count) client->Read();
      all = all && client->messages >= count;
    }
    if (all) return true;
    if (platform::CurrentClock().SteadyMilliseconds() > deadline) return false;
    loop.Poll();
  }
}

void RelaySetup::RunFor(int milliseconds) {
  platform::EventLoop::OfCurrentThread().RunFor(std::chrono::milliseconds(milliseconds));
}

}  // namespace korvane::bench
