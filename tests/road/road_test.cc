// Road tests of the whole system as a person runs it, each part a process of its own: the
// simulated PBX node (pbx_node_sim), the dispatcher (qvrservice, node type 5) or none (node
// type 3, the provider straight on the node), and tapihost with the provider running one
// script of scripts/ per TSPI family. A script's waits check the TAPI events (tapihost fails
// on the first that does not come); the test checks what it printed, the units the node
// logged, and that the provider's trace shows each command's TSPI function entered.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/script_runner.h"
#include "korvane/configdb/configdb.h"
#include "korvane/configdb/ip_address_text.h"
#include "korvane/pbx_node_sim/settings.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/platform/registry.h"
#include "korvane/process_testing/child_process.h"
#include "korvane/process_testing/free_port.h"
#include "korvane/testing/temp_root.h"
#include "trace_to.h"

namespace korvane::testing {
namespace {

// The limit covers a whole tapihost run, so all waits of one script share these 60 seconds.
constexpr std::chrono::milliseconds kScriptLimit{60000};

// The road decides whether a dispatcher process stands between provider and node, which
// configuration is written, and whether the node is told to take the provider's login.
enum class Road { kThroughTheDispatcher, kStraightOnTheNode };

// One parameter row of RoadTest. An empty list adds no check of its own; the exit status, the
// absence of FAULT and the trace are checked for each row.
struct Family {
  const char* name;
  const char* script;  // in scripts/
  Road road;
  // Searched as plain substrings anywhere in the node's log, so neither their order nor their
  // number counts.
  std::vector<std::string> nodeUnits;  // operation or event names the node must have logged
  // A space at the end of an entry closes its last value: "CALLINFO call=2 " does not match a line
  // about call=20.
  std::vector<std::string> printed;    // lines (their beginnings) tapihost must have printed
};

// The names become part of the gtest test names, so they must be unique and hold only letters and
// digits. Call control and transfer run once on each road with the same unit lists, which holds
// both roads to the same result.
std::vector<Family> Families() {
  const std::vector<std::string> callControl = {"monitorStart", "makeCall",     "answerCall",
                                                "holdCall",     "retrieveCall", "clearConnection"};
  const std::vector<std::string> transfer = {"consultationCall", "makeCall", "transferCall"};
  return {
      {"CallControlThroughTheDispatcher",
       "call-control.tapi",
       Road::kThroughTheDispatcher,
       callControl,
       {}},
      {"CallControlStraightOnTheNode",
       "call-control.tapi",
       Road::kStraightOnTheNode,
       callControl,
       {}},
      {"ConsultationAndTransferThroughTheDispatcher",
       "transfer.tapi",
       Road::kThroughTheDispatcher,
       transfer,
       {"CALL call=2 line=1 state=CONNECTED mode=0x10 called=0123 "}},
      {"ConsultationAndTransferStraightOnTheNode",
       "transfer.tapi",
       Road::kStraightOnTheNode,
       transfer,
       {"CALL call=2 line=1 state=CONNECTED mode=0x10 called=0123 "}},
      {"ConferenceOfThree",
       "conference.tapi",
       Road::kThroughTheDispatcher,
       {"consultationCall", "makeCall", "conferenceCall", "clearConnection"},
       {"CALL call=3 line=0 state=CONNECTED ", "CALL call=4 line=0 state=CONFERENCED "}},
      {"SingleStepTransfer",
       "blind-transfer.tapi",
       Road::kThroughTheDispatcher,
       {"singleStepTrans"},  // the operation's name in the table
       {"CALL call=1 line=0 state=CONNECTED "}},
      {"DeflectAndPickup",
       "redirect-and-pickup.tapi",
       Road::kThroughTheDispatcher,
       {"deflectCall", "directedPickupCall"},
       {}},
      {"DeviceSpecific",
       "device-specific.tapi",
       Road::kThroughTheDispatcher,
       {"buttonPress"},
       {"REQUEST request=1", "REQUEST request=2"}},
      {"CallInfoAndStatus",
       "call-info-and-status.tapi",
       Road::kThroughTheDispatcher,
       {"makeCall", "answerCall"},
       {"CALLINFO call=2 ", "CALLSTATUS call=2 state=OFFERING ", "CALLINFO call=1 ",
        "CALLSTATUS call=1 state=CONNECTED "}},
      {"LineAndAddressStatus",
       "line-and-address-status.tapi",
       Road::kThroughTheDispatcher,
       {"makeCall"},
       {"LINESTATUS line=0 active=0 ", "ADDRESSSTATUS line=0 inuse=1 active=0 ",
        "LINESTATUS line=0 active=1 ", "ADDRESSSTATUS line=1 inuse=1 active=1 "}},
      {"ForwardingAndDoNotDisturb",
       "forwarding.tapi",
       Road::kThroughTheDispatcher,
       {"getDoNotDisturb", "getForwarding", "setForwarding"},
       {"ADDRESSSTATUS line=0 inuse=1 "}},  // its forward list follows the node's event
      {"Phones",
       "phones.tapi",
       Road::kThroughTheDispatcher,
       {"getHookswitchStatus", "getButtonInformation", "setDisplay", "setLampMode",
        "setMicrophoneMute", "setSpeakerVolume"},
       {"PHONESTATUS phone=0 flags=0x1 handset=0x1 speaker=0x10 volume=0x8000 "}},
      {"DeviceQueriesAndSettings",
       "device-queries-and-settings.tapi",
       Road::kThroughTheDispatcher,
       {"setMessageWaitingIndicator", "buttonPress", "playMessage"},
       {"ADDRESSCAPS line=0 address=\"200\" ", "PHONECAPS phone=0 name=\"Station 200\" ",
        "EXTVERSION line=0 version=0x18000",
        "DEVCONFIG line=0 size=", "ADDRESSCOUNT line=0 count=1", "CALLADDRESSID call=1 address=0",
        "CONFIGDIALOG line=0 result=0", "CONFIGDIALOG phone=0 result=0"}},
  };
}

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Family;
// without it a failure would show the parameter as raw bytes.
void PrintTo(const Family& family, std::ostream* out) { *out << family.name; }

// The newline put before both strings lets the first line match like any other: in "A\nB" both "A"
// and "B" are found, but "B" is not found in "AB".
bool HasLineStartingWith(const std::string& text, const std::string& start) {
  return ("\n" + text).find("\n" + start) != std::string::npos;
}

// The script's lines whose command calls a TSPI function but the provider's trace shows
// none of its functions entered (it traces "> TSPI_name" on entering each).
std::string CommandsNotTraced(const std::filesystem::path& script, const std::string& trace) {
  std::string missing;
  std::ifstream in(script);
  for (std::string line; std::getline(in, line);) {
    // Drops a comment at the end of the line; without a '#', find gives npos and substr keeps the
    // whole line.
    std::istringstream words(line.substr(0, line.find('#')));
    std::string command;
    // Blank lines and lines with only a comment hold no command.
    if (!(words >> command)) continue;
    const std::vector<std::string> functions = tapi::host::FunctionsOf(command);
    // One entered function is enough for a command that can call several. The newline after the
    // name keeps a shorter name from matching a longer one: "lineDevSpecific" is not satisfied by
    // "> TSPI_lineDevSpecificFeature".
    const bool traced = std::any_of(functions.begin(), functions.end(), [&](const std::string& f) {
      return trace.find("> TSPI_" + f + "\n") != std::string::npos;
    });
    // Commands without a TSPI function are not reported. The trace is searched as a whole, so a
    // single entry satisfies every line that uses the same command.
    if (!functions.empty() && !traced) missing += line + "\n";
  }
  return missing;
}

// The steps depend on each other: Register, then StartNode, which sets nodePort_, then one of the
// two configurations, which store that port, and last RunScript. Logs, output and trace all lie in
// root_, where the test body reads them back.
class RoadTest : public ::testing::TestWithParam<Family> {
 protected:
  // Runs after a failed ASSERT too, so either process may not exist. The dispatcher is stopped
  // while the node still runs and must end with 0 on SIGTERM; the node is only signalled.
  void TearDown() override {
    if (dispatcher_) {
      dispatcher_->Signal(SIGTERM);
      EXPECT_EQ(dispatcher_->Wait(), 0) << ReadWholeFile(root_ / "dispatcher.log");
    }
    if (node_) node_->Signal(SIGTERM);
  }

  void Register() {
    const ProgramRun linkServer = RunProgram({KORVANE_REGSVR, KORVANE_ASN1_MODULE_PATH});
    ASSERT_EQ(linkServer.status, 0) << linkServer.out << linkServer.err;
  }

  // The node, which also takes the provider's own login on the straight road.
  void StartNode(Road road) {
    if (road == Road::kStraightOnTheNode) {
      // Written before the node is started, so the setting is in place when the process comes up.
      platform::RegKey settings;
      ASSERT_EQ(platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, pbx_node_sim::kSettingsKey,
                                         &settings),
                platform::ERROR_SUCCESS);
      ASSERT_EQ(settings.SetDword("ProviderLogin", 1), platform::ERROR_SUCCESS);
    }
    const std::filesystem::path log = root_ / "pbx.log";
    node_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{KORVANE_PBX_NODE_SIM, "--verbose"}, log);
    ASSERT_TRUE(WaitForText(log, "listening on")) << ReadWholeFile(log);
    const std::string text = ReadWholeFile(log);
    const std::string marker = "listening on 127.0.0.1:";
    const std::size_t at = text.find(marker);
    ASSERT_NE(at, std::string::npos) << text;
    nodePort_ = static_cast<std::uint16_t>(std::stoi(text.substr(at + marker.size())));
  }

  // Node type 5: the demo's configuration, then the dispatcher.
  void StartDispatcher() {
    const std::string listener = std::to_string(FreeLoopbackPort());
    // Registration and configuration are programs that run to their end, and each must succeed
    // before the dispatcher itself is started.
    const ProgramRun registered = RunProgram({KORVANE_QVRSERVICE, "-RegServer"});
    ASSERT_EQ(registered.status, 0) << registered.err;
    const ProgramRun configured = RunProgram({KORVANE_DEMO_CLIENT, "--configure", "--pbx-port",
                                              std::to_string(nodePort_), "--port", listener});
    ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
    const std::filesystem::path log = root_ / "dispatcher.log";
    dispatcher_ = std::make_unique<ChildProcess>(std::vector<std::string>{KORVANE_QVRSERVICE}, log);
    // Returning only after this line is logged keeps tapihost from starting before the dispatcher
    // has its listening port.
    ASSERT_TRUE(WaitForText(log, "Create Listen-Port OK")) << ReadWholeFile(log);
  }

  // Node type 3: the provider's rows, for each address of this PC, with the node and the
  // stations 200 and 201 on it.
  void WriteDirectConfiguration() {
    configdb::CDatabase db;
    db.OpenEx(configdb::DefaultConnectString());
    // The fixed key 1 is what the Extension rows below name as their cntBox.
    db.Execute("INSERT INTO Box (cntBox, iVNode, sIP, iIPPort) VALUES (1, 1, '127.0.0.1', ?)",
               {static_cast<int>(nodePort_)});
    // Gives key 1 to station "200" and key 2 to "201"; the TSPLink rows below rely on these keys.
    for (int i = 0; i < 2; ++i) {
      db.Execute(
          "INSERT INTO Extension (cntExtension, cntBox, sExtensionId, sName, bFlagDelete) "
          "VALUES (?, 1, ?, ?, 0)",
          {i + 1, std::to_string(200 + i), "Station " + std::to_string(200 + i)});
    }
    std::vector<std::uint32_t> addresses = platform::CurrentHostAddresses().IPv4Addresses();
    const std::uint32_t loopback = configdb::IpStringToNumber("127.0.0.1");
    // Loopback is added only when the host's list lacks it, so it does not get a second TSP row.
    if (std::find(addresses.begin(), addresses.end(), loopback) == addresses.end())
      addresses.push_back(loopback);
    for (std::uint32_t address : addresses) {
      // The address is bound as a double because an unsigned 32-bit value can exceed the range of
      // int, while a double holds each of them exactly.
      db.Execute(
          "INSERT INTO TSP (biTSPIPAddress, iSystem, byLink, bTrace, iEstablishCSTAMode, "
          "iEstablishCSTATimeOut, bFlagDelete) VALUES (?, 3, 9, 1, 3, 10, 0)",
          {static_cast<double>(address)});
      // Must be read before the TSPLink inserts, which would change the last row id.
      const std::int64_t cntTSP = db.GetLastInsertRowId();
      for (int i = 0; i < 2; ++i) {
        // Links this TSP row to both stations; i + 1 repeats the cntExtension values 1 and 2 from
        // above.
        db.Execute(
            "INSERT INTO TSPLink (cntTsp, cntLink, iType, iFlag, bFlagDelete) "
            "VALUES (?, ?, 0, 0, 0)",
            {cntTSP, i + 1});
      }
    }
  }

  ProgramRun RunScript(const std::string& script) {
    const std::filesystem::path out = root_ / "tapihost.out";
    const std::filesystem::path err = root_ / "tapihost.err";
    ProgramRun run;
    {
      // Sets the variable in this process, from which tapihost inherits it. The node and the
      // dispatcher were started earlier, so their environment does not name this file. The block
      // ends only after the wait, and then the old setting returns.
      const TraceTo trace(root_ / "provider.trace");
      ChildProcess host(
          {KORVANE_TAPIHOST, "--provider", KORVANE_XELT3RD_MODULE, "--script", ScriptPath(script)},
          out, err);
      run.status = host.Wait(kScriptLimit);
    }
    // Read after the host has been waited for, so the files hold what it wrote up to its end.
    run.out = ReadWholeFile(out);
    run.err = ReadWholeFile(err);
    return run;
  }

  static std::string ScriptPath(const std::string& script) {
    return std::string(KORVANE_ROAD_SCRIPTS) + "/" + script;
  }

  const std::filesystem::path root_ = CurrentTestRoot();
  std::unique_ptr<ChildProcess> node_;
  std::unique_ptr<ChildProcess> dispatcher_;
  // Stays 0 until StartNode has read the port from the node's log.
  std::uint16_t nodePort_ = 0;
};

TEST_P(RoadTest, TheScriptsEventsComeAndTheNodeLoggedItsUnits) {
  const Family& family = GetParam();
  // An ASSERT inside a helper leaves only that helper; this wrapper makes its failure end the test
  // as well, so no later step runs on a half-built setup.
  ASSERT_NO_FATAL_FAILURE(Register());
  ASSERT_NO_FATAL_FAILURE(StartNode(family.road));
  if (family.road == Road::kThroughTheDispatcher) {
    ASSERT_NO_FATAL_FAILURE(StartDispatcher());
  } else {
    WriteDirectConfiguration();
  }
  const ProgramRun run = RunScript(family.script);
  // Read before the first check, so that a failed script shows the node's side too.
  const std::string nodeLog = ReadWholeFile(root_ / "pbx.log");
  ASSERT_EQ(run.status, 0) << run.err << "\n" << run.out << "\n-- node:\n" << nodeLog;
  // EXPECT rather than ASSERT from here on: one run then reports each missing line and unit, not
  // just the first.
  for (const std::string& line : family.printed) {
    EXPECT_TRUE(HasLineStartingWith(run.out, line)) << line << "\n" << run.out;
  }
  for (const std::string& unit : family.nodeUnits) {
    EXPECT_NE(nodeLog.find(unit), std::string::npos) << unit;
  }
  // A FAULT anywhere in the output fails the test even though tapihost ended with 0.
  EXPECT_EQ(run.out.find("FAULT"), std::string::npos) << run.out;
  // Compared with an empty string so that a failure prints the script lines concerned.
  EXPECT_EQ(CommandsNotTraced(ScriptPath(family.script), ReadWholeFile(root_ / "provider.trace")),
            "")
      << "commands that reached no TSPI function";
}

INSTANTIATE_TEST_SUITE_P(Families, RoadTest, ::testing::ValuesIn(Families()),
                         [](const ::testing::TestParamInfo<Family>& info) {
                           // Replaces gtest's index, so a test ends in "/ConferenceOfThree"
                           // instead of "/4".
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace korvane::testing
