// pbx_node_sim: a simulated PBX node for tests and the demo. It listens for the link
// server's TCP link on the loopback address and answers as PbxNode describes, until
// SIGTERM or SIGINT. The login it accepts comes from its settings (LoadPbxNodeSettings).
#include <signal.h>

#include <charconv>
#include <iostream>
#include <string>
#include <string_view>

#include "korvane/pbx_node_sim/call_control_handler.h"
#include "korvane/pbx_node_sim/node_services_handler.h"
#include "korvane/pbx_node_sim/pbx_node.h"
#include "korvane/pbx_node_sim/settings.h"

namespace {

// The options and defaults named here are parsed in main, and the 1 to 32767 range is checked in
// ParseUnitLength, so they have to change together.
constexpr std::string_view kUsage =
    "usage: pbx_node_sim [--port N] [--verbose] [--hex] [--undecodable N]\n"
    "                    [--undecodable-octets N]\n"
    "  --port N    listen on port N of 127.0.0.1 (default: one the system chooses)\n"
    "  --verbose   print every unit in and out, one line each (\"link 1 <- makeCall invoke 5\",\n"
    "              \"link 1 -> deliveredEvent xref 0100\")\n"
    "  --hex       as --verbose, each unit's octets (passwords masked) and decoded text\n"
    "              after its line\n"
    "  --undecodable N         a broken node: after each accepted association, N units that\n"
    "                          are no CSTA message\n"
    "  --undecodable-octets N  their length, 1 to 32767 (default 16)\n"
    "The accepted CSTA login is read from HKEY_LOCAL_MACHINE\\Software\\Korvane\\PbxNodeSim\n"
    "(CSTAUser, CSTAPassword; ProviderLogin 1 accepts the provider's direct-link form too),\n"
    "and how calls play (ServiceInitiated, FarEndAnswers, FarEndClears: 0 or 1, default 1).\n";

// Accepts only text that is a number from end to end: "80x" stops at the x and fails, and so does
// empty text. `number` may already have been written when this returns false, as with the 80 of
// "80x", so callers must not go on with it.
template <typename Number>
bool ParseNumber(std::string_view text, Number* number) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *number);
  return error == std::errc() && end == text.data() + text.size();
}

// The 16-bit type sets the upper limit: 65535 parses, 65536 is out of range and fails.
bool ParsePort(std::string_view text, std::uint16_t* port) { return ParseNumber(text, port); }

bool ParseUnitLength(std::string_view text, std::size_t* octets) {
  return ParseNumber(text, octets) && *octets >= 1 && *octets <= 32767;
}

// Blocks the stop signals in every thread, so that only the wait below receives them.
sigset_t BlockStopSignals() {
  // Threads inherit the signal mask of the thread that creates them, so this has to run before any
  // other thread starts.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace korvane::pbx_node_sim;
  // A pass of its own, so that a request for help wins over a wrong option anywhere on the line
  // and comes before the settings are loaded.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
      std::cout << kUsage;
      return 0;
    }
  }
  // Loaded before the options are parsed, so that the command line overrides the stored settings.
  PbxNodeSettings settings = LoadPbxNodeSettings();
  // ProviderLogin and the login itself count as they stand at each login.
  settings.readLogins = &LoadPbxNodeLogins;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--verbose") {
      settings.verbose = true;
    } else if (argument == "--hex") {
      // Units are reported only when verbose is on, so hex alone would print nothing.
      settings.verbose = true;
      settings.hex = true;
    } else if (argument == "--port" && i + 1 < argc && ParsePort(argv[i + 1], &settings.port)) {
      ++i;
    } else if (argument == "--undecodable" && i + 1 < argc &&
               ParseNumber(std::string_view(argv[i + 1]), &settings.undecodableUnits)) {
      ++i;
    } else if (argument == "--undecodable-octets" && i + 1 < argc &&
               ParseUnitLength(argv[i + 1], &settings.undecodableOctets)) {
      ++i;
    } else {
      std::cerr << "pbx_node_sim: unknown or incomplete option " << argument << " (see --help)\n";
      return 2;
    }
  }
  // Has to come before the node, whose constructor starts the loop thread. Without the inherited
  // mask a stop signal could reach that thread and end the process at once.
  sigset_t stopSignals = BlockStopSignals();
  PbxNode node(std::move(settings),
               {CallControlHandler::Factory(), NodeServicesHandler::Factory()});
  if (std::error_code error = node.Start()) {
    std::cerr << "pbx_node_sim: cannot listen: " << error.message() << "\n";
    return 1;
  }
  // Asks the node for the port, as the system may have chosen it. The flush lets a program reading
  // through a pipe see the line immediately.
  std::cout << "pbx_node_sim: listening on 127.0.0.1:" << node.port() << std::endl;
  int signal = 0;
  // A signal that came after the blocking stays pending and ends this wait at once. The node is
  // destroyed when main returns.
  sigwait(&stopSignals, &signal);
  std::cout << "pbx_node_sim: stopped" << std::endl;
  return 0;
}
