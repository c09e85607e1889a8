// csta_demo_client: the dispatcher demo's CSTA client. With --configure it writes the
// demo's configuration (one PBX node at the simulated PBX node, this PC among the
// CSTA-application clients, this PC's TAPI provider through the dispatcher) and ends; otherwise it
// logs in to the dispatcher with the configured CSTA-application login over the link server, starts
// a monitor, places a call, waits for its events and releases, printing every unit. Exit 0 when all
// of that happened within the time limit.
#include <charconv>
#include <chrono>
#include <iostream>
#include <string>
#include <string_view>

#include "demo_configuration.h"
#include "demo_session.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/event_loop.h"

namespace {

constexpr std::string_view kUsage =
    "usage: csta_demo_client --port N [--device D] [--called C]\n"
    "       csta_demo_client --configure --pbx-port P --port N\n"
    "  --port N       the dispatcher node's client listener port\n"
    "  --device D     the device monitored and calling (default 200)\n"
    "  --called C     the number called (default 300)\n"
    "  --configure    write the demo configuration: one PBX node at 127.0.0.1:P whose\n"
    "                 clients connect on port N, 127.0.0.1 as a CSTA-application client,\n"
    "                 and this PC's TAPI provider of node type 5 with stations 200 and 201\n"
    "The login is the configured CSTA-application login; the configuration and registry\n"
    "are those under KORVANE_ROOT.\n";

constexpr std::chrono::milliseconds kLimit{20000};

bool ParsePort(std::string_view text, std::uint16_t& port) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  return error == std::errc() && end == text.data() + text.size() && port != 0;
}

int Usage(std::string_view problem) {
  std::cerr << "csta_demo_client: " << problem << " (see --help)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace korvane;
  bool configure = false;
  std::uint16_t port = 0;
  std::uint16_t pbxPort = 0;
  demo_client::DemoPlan plan;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--help" || argument == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (argument == "--configure") {
      configure = true;
    } else if (argument == "--port" && hasValue && ParsePort(argv[i + 1], port)) {
      ++i;
    } else if (argument == "--pbx-port" && hasValue && ParsePort(argv[i + 1], pbxPort)) {
      ++i;
    } else if (argument == "--device" && hasValue) {
      plan.device = argv[++i];
    } else if (argument == "--called" && hasValue) {
      plan.called = argv[++i];
    } else {
      return Usage("unknown or incomplete option " + std::string(argument));
    }
  }
  if (port == 0) return Usage("--port is missing");
  if (configure) {
    if (pbxPort == 0) return Usage("--configure needs --pbx-port");
    std::string error;
    if (!demo_client::ConfigureDemo(pbxPort, port, error)) {
      std::cerr << "csta_demo_client: " << error << "\n";
      return 1;
    }
    std::cout << "csta_demo_client: configured a PBX node at 127.0.0.1:" << pbxPort
              << ", clients on port " << port << "\n";
    return 0;
  }

  configdb::CQVRConfig config;
  if (!config.Load()) {
    std::cerr << "csta_demo_client: the configuration cannot be loaded\n";
    return 1;
  }
  plan.port = port;
  plan.user = config.loginCSP.sUser;
  plan.password = config.loginCSP.sPassword;
  int status = 1;
  {
    demo_client::DemoSession session(plan, std::cout);
    platform::EventLoop& loop = platform::EventLoop::OfCurrentThread();
    if (session.Start()) {
      const std::uint64_t deadline = platform::CurrentClock().SteadyMilliseconds() + kLimit.count();
      while (!session.IsDone() && platform::CurrentClock().SteadyMilliseconds() < deadline) {
        loop.RunFor(std::chrono::milliseconds(10));
      }
      if (!session.IsDone()) std::cout << "demo: FAILED: no end within the time limit\n";
      status = session.Succeeded() ? 0 : 1;
    }
  }
  return status;
}
