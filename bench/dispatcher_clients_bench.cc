// Idle logged-in clients on one dispatcher node: the root object and a node object over a
// configuration in a temporary root, the link server by class id linked to the simulated
// PBX node, and N clients over loopback that log in and stay. Reports the dispatcher's
// heap and resident memory per client at N = 250, 500 and 1,000 (target: linear, below
// 64 KiB per client). The clients are bare sockets with a few bytes of state each, made
// before the first measurement, so what grows is the dispatcher's.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "korvane/dispatcher/node_object.h"
#include "korvane/dispatcher/qvr_proxy.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/dispatcher_testing/dispatcher_database.h"
#include "korvane/pbx_node_sim/pbx_node.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/event_loop.h"

namespace {

using namespace korvane;

// KORVANE_ROOT at a fresh directory while it lives, the trace lines in a file there.
class ScratchRoot {
 public:
  ScratchRoot() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "korvane-bench-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    ::setenv("KORVANE_ROOT", path_.c_str(), 1);
    ::setenv("KORVANE_TRACE_FILE", (path_ + "/trace.log").c_str(), 1);
  }
  ~ScratchRoot() {
    ::unsetenv("KORVANE_TRACE_FILE");
    ::unsetenv("KORVANE_ROOT");
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::string path_;
};

bool RegisterLinkServer() {
  void* module = ::dlopen(KORVANE_ASN1_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return false;
  auto registerServer =
      reinterpret_cast<platform::HRESULT (*)()>(::dlsym(module, "DllRegisterServer"));
  return registerServer != nullptr && registerServer() == platform::S_OK;
}

bool RaiseDescriptorLimit(rlim_t needed) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur >= needed) return true;
  if (limit.rlim_max < needed) return false;
  limit.rlim_cur = needed;
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

std::size_t HeapInUse() { return mallinfo2().uordblks; }

std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// One client: its socket and where it stands in the dispatcher's frames.
struct Client {
  int fd = -1;
  std::uint8_t header[3] = {};
  std::uint8_t headerHeld = 0;
  std::uint16_t bodyLeft = 0;
  int messages = 0;
};

int Connect(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

// Reads what the dispatcher sent and counts its whole messages.
void Read(Client& client) {
  std::uint8_t chunk[1024];
  for (;;) {
    ssize_t n = ::recv(client.fd, chunk, sizeof chunk, 0);
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      if (client.bodyLeft > 0) {
        if (--client.bodyLeft == 0) ++client.messages;
        continue;
      }
      client.header[client.headerHeld++] = chunk[i];
      if (client.headerHeld == 3) {
        client.headerHeld = 0;
        client.bodyLeft =
            static_cast<std::uint16_t>((client.header[1] & 0x7F) * 256 + client.header[2]);
        if (client.bodyLeft == 0) ++client.messages;
      }
    }
  }
}

void BM_IdleLoggedInClients(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  if (!RaiseDescriptorLimit(2 * count + 256)) {
    state.SkipWithError("the descriptor limit is too low for the clients");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    ScratchRoot root;
    const platform::EventLogCaptureForTest quietLog;
    if (!RegisterLinkServer()) {
      state.SkipWithError("the link server cannot be registered");
      return;
    }
    pbx_node_sim::PbxNode pbx(pbx_node_sim::DefaultPbxNodeSettings());
    pbx.Start();
    testing::DispatcherDatabase database;
    database.SetSetting("iSystem", std::int64_t{2});
    database.SetSetting("iLineUsage", std::int64_t{9});
    database.AddNode(11, "Alpha", "127.0.0.1", pbx.port(), 0);
    configdb::CQVRConfig config;
    dispatcher::CProtoService* node = nullptr;
    dispatcher::CQVRProxy proxy(
        [&] {
          auto made = std::make_unique<dispatcher::CProtoService>();
          node = made.get();
          return made;
        },
        [&] { return testing::LoadOnFirstUse(config); });
    proxy.Start();
    platform::EventLoop& loop = platform::EventLoop::OfCurrentThread();
    const configdb::CApplicationLogin& tsp = config.loginTSP;
    const pbx_node_sim::Octets aarq =
        pbx_node_sim::EncodeUnit(pbx_node_sim::MakeAarq(tsp.sUser, tsp.sPassword));
    std::vector<std::uint8_t> frame(3 + aarq.size());
    frame[0] = 0x26;
    frame[1] = static_cast<std::uint8_t>(0x80 | (aarq.size() >> 8));
    frame[2] = static_cast<std::uint8_t>(aarq.size() & 0xFF);
    std::copy(aarq.begin(), aarq.end(), frame.begin() + 3);
    std::vector<Client> clients(count);
    loop.RunFor(std::chrono::milliseconds(50));
    const std::size_t heapBefore = HeapInUse();
    const std::size_t residentBefore = ResidentBytes();
    state.ResumeTiming();

    bool failed = false;
    for (Client& client : clients) {
      client.fd = Connect(node->ListenPortForTest());
      failed = failed || client.fd < 0 ||
               ::send(client.fd, frame.data(), frame.size(), MSG_NOSIGNAL) !=
                   static_cast<ssize_t>(frame.size());
      loop.Poll();  // the listener takes each connection before its backlog fills
    }
    // Each logged-in client gets its association response and its poll.
    const std::uint64_t deadline = platform::CurrentClock().SteadyMilliseconds() + 60000;
    std::size_t done = 0;
    while (!failed && done < count && platform::CurrentClock().SteadyMilliseconds() < deadline) {
      loop.RunFor(std::chrono::milliseconds(1));
      done = 0;
      for (Client& client : clients) {
        if (client.messages < 2) Read(client);
        done += client.messages >= 2 ? 1 : 0;
      }
    }

    state.PauseTiming();
    loop.RunFor(std::chrono::milliseconds(20));
    const double heapPerClient =
        static_cast<double>(HeapInUse() - heapBefore) / static_cast<double>(count);
    const double residentPerClient =
        static_cast<double>(ResidentBytes() - residentBefore) / static_cast<double>(count);
    state.counters["clients_logged_in"] = static_cast<double>(done);
    state.counters["heap_bytes_per_client"] = heapPerClient;
    state.counters["resident_bytes_per_client"] = residentPerClient;
    if (failed || done < count) state.SkipWithError("not every client was answered");
    for (Client& client : clients) {
      if (client.fd >= 0) ::close(client.fd);
    }
    proxy.Stop();
    loop.RunFor(std::chrono::milliseconds(20));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_IdleLoggedInClients)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
