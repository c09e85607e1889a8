// qvrservice: the dispatcher. See CServiceModule for the command line and the two ways it
// runs (service of the platform's service layer, or foreground daemon).
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "korvane/dispatcher/descriptor_limit.h"
#include "korvane/dispatcher/exit_status.h"
#include "korvane/dispatcher/node_object.h"
#include "korvane/dispatcher/qvr_proxy.h"
#include "korvane/dispatcher/service_module.h"
#include "korvane/dispatcher/service_switch.h"
#include "korvane/dispatcher_config/qvr_config.h"

namespace {

constexpr const char* kUsage =
    "usage: qvrservice [-RegServer | -Service | -UnregServer]\n"
    "\n"
    "The dispatcher (QVR Relay Service). Without a switch it runs: as the service of the\n"
    "platform's service layer when it was registered with -Service, else in the foreground\n"
    "until SIGTERM or SIGINT, its event-log entries also on standard error. It runs only\n"
    "once registered, and creates the link server by class id, which korvane_regsvr\n"
    "registers.\n"
    "\n"
    "  -RegServer    registers the program and its event source, removing an installed\n"
    "                service\n"
    "  -Service      registers it as -RegServer does, then installs and starts the service\n"
    "  -UnregServer  removes the registrations, the service and the dispatcher's registry\n"
    "                values\n"
    "  --help, -h    prints this text\n"
    "\n"
    "A switch starts with '-' or '/', in any letter case, and counts only at the end of the\n"
    "command line. The registry and the configuration database are kept below\n"
    "$KORVANE_ROOT (default /var/lib/korvane).\n"
    "\n"
    "Text without a switch runs the dispatcher, as no text does; an unknown switch (such\n"
    "as --bogus) runs nothing. The run needs the configuration database\n"
    "$KORVANE_ROOT/system/TolvarClient.mdb, made by the configuration programs: a missing,\n"
    "empty or unreadable one is reported and ends the run, as a client port that cannot\n"
    "be opened does.\n"
    "\n"
    "Exit status: 0 done; 2 not registered, or an unknown switch; 13 the configuration\n"
    "database cannot be read; another registry error number, or 1 with the failure's code\n"
    "on standard error, when a switch or the run failed.\n";

constexpr const char* kSynopsis = "qvrservice [-RegServer | -Service | -UnregServer]";

// The switch scan takes any text without a switch for a run, "--help" too.
bool AsksForHelp(int argc, char** argv) {
  // Starts at 1 because argv[0] is the program's own name. Each later argument is compared whole
  // and in exact letter case, so help wins wherever it stands: "-RegServer --help" prints the text
  // and registers nothing.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") return true;
  }
  return false;
}

}  // namespace

// Help and unknown switches are settled before anything is configured or constructed, so those two
// exits leave the process-wide settings alone. The database rule and the descriptor limit are then
// set before the dispatcher exists, so whatever the module runs already works under them.
int main(int argc, char** argv) {
  using namespace korvane::dispatcher;
  if (AsksForHelp(argc, argv)) {
    std::cout << kUsage;
    return 0;
  }
  // An empty result means that no unknown switch was found. Otherwise the text is quoted back on
  // standard error and the status is 2, the same number that an unregistered run gives, so a
  // caller tells the two apart by the message.
  if (const std::string unknown = FindUnknownSwitch(argc, argv); !unknown.empty()) {
    std::cerr << "qvrservice: unknown switch '" << unknown << "'; usage: " << kSynopsis
              << " (see --help)\n";
    return 2;
  }
  // The dispatcher reads a configuration that the configuration programs made.
  korvane::configdb::CQVRConfig::SetExistingDatabaseOnly(true);
  const std::string commandLine = JoinArguments(argc, argv);
  // Every client connection holds a descriptor.
  RaiseDescriptorLimit();
  try {
    // Declared before the module, which is given a reference to it: locals are destroyed in
    // reverse order, so the dispatcher outlives the module, also when Main throws.
    CQVRProxy dispatcher(&MakeNodeObject);
    CServiceModule module(dispatcher);
    // The stream is passed along because status 1 alone does not name the failure; its code goes
    // to standard error.
    return ExitStatusOf(module.Main(commandLine), std::cerr);
  } catch (const std::exception& e) {
    // An exception from the construction or the run ends as one line and status 1 instead of
    // terminating the process.
    std::cerr << "QVRService: " << e.what() << "\n";
    return 1;
  }
}
