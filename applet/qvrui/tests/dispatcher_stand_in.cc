// A stand-in for the dispatcher service "QVRService": started by the service layer, it
// listens on the loopback port of its argument and appends what each connection carried,
// as hex, to <root>/stand-in-<its process id> once the peer closed. After the first
// connection it stops listening, so that the next reload request finds nobody and the
// applet offers the restart. The integration test reads those files to see the reload
// frame and which process got it.
#include <unistd.h>

#include <asio/read.hpp>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "korvane/platform/event_loop.h"
#include "korvane/platform/locations.h"
#include "korvane/platform/service_host.h"
#include "korvane/platform/tcp_acceptor.h"

using namespace korvane::platform;

namespace {

constexpr const char* kName = "QVRService";
EventLoop* serviceLoop = nullptr;
ServiceStatusHandle* statusHandle = nullptr;
std::uint16_t listenPort = 0;

void Report(std::uint32_t state) {
  ServiceStatus status;
  status.dwCurrentState = state;
  status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
  SetServiceStatus(statusHandle, status);
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  char pair[4];
  for (std::uint8_t byte : bytes) {
    std::snprintf(pair, sizeof pair, "%02X ", byte);
    text += pair;
  }
  return text;
}

class Listener final : public AcceptHandler {
 public:
  explicit Listener(EventLoop& loop) : acceptor_(loop, *this) {}
  std::error_code Listen() {
    return acceptor_.Listen({asio::ip::address_v4::loopback(), listenPort});
  }

  void OnAccept(asio::ip::tcp::socket socket) override {
    acceptor_.Close();
    auto peer = std::make_shared<asio::ip::tcp::socket>(std::move(socket));
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(64);
    asio::async_read(
        *peer, asio::buffer(*bytes), [peer, bytes](std::error_code, std::size_t count) {
          bytes->resize(count);
          std::ofstream(RootDirectory() / ("stand-in-" + std::to_string(::getpid())), std::ios::app)
              << Hex(*bytes) << "\n";
        });
  }

 private:
  TcpAcceptor acceptor_;
};

void Handler(std::uint32_t control) {
  if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
    Report(SERVICE_STOP_PENDING);
    serviceLoop->Quit();
  }
}

void ServiceMain(const std::vector<std::string>&) {
  statusHandle = RegisterServiceCtrlHandler(kName, Handler);
  if (statusHandle == nullptr) return;
  Report(SERVICE_START_PENDING);
  EventLoop loop;
  serviceLoop = &loop;
  {
    Listener listener(loop);
    // A restart may find the old port still lingering for a moment; it is taken again.
    if (!listener.Listen()) {
      Report(SERVICE_RUNNING);
      loop.Run();
    }
  }
  Report(SERVICE_STOPPED);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  // The test's output pipes are not held open by the service process.
  std::freopen("/dev/null", "w", stdout);
  std::freopen("/dev/null", "w", stderr);
  listenPort = static_cast<std::uint16_t>(std::stoi(argv[1]));
  return StartServiceCtrlDispatcher(kName, ServiceMain) == ERROR_SUCCESS ? 0 : 2;
}
