// qvrservice as the real program in the test's root: its switches, its installation as a
// service that the service layer starts and stops, and the foreground daemon that a signal
// stops.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "korvane/dispatcher_config_testing/dispatcher_database.h"
#include "korvane/platform/registry.h"
#include "korvane/platform/service.h"
#include "korvane/process_testing/child_process.h"
#include "korvane/testing/temp_root.h"

namespace korvane::dispatcher {
namespace {

using namespace std::chrono_literals;
using platform::ERROR_SUCCESS;

constexpr const char* kName = "QVRService";
// Compared with the whole line, not searched for in it, so a change to the category, id or wording
// of the stop entry fails the signal tests.
constexpr const char* kStoppedLine =
    "QVRService[category 1 \"Service\"] success id 0x000003E9: QVR has been stopped: Service "
    "stopped";

// Each test runs the real program as a child and looks at what it leaves behind: exit status,
// registry, service layer and output file. State carries over from one child to the next within a
// test, so the order of the calls matters.
class QvrServiceProcessTest : public ::testing::Test {
 protected:
  // The configuration database a run needs, as the configuration programs make it.
  void SetUp() override {
    // The object lives only until SetUp returns, so it is gone before the first child process
    // starts.
    testing::DispatcherDatabase database(testing::DispatcherProcessAddress());
  }
  void TearDown() override {
    // A service left running by a failed test must not outlive its root.
    platform::ServiceStatus status;
    if (platform::IsServiceInstalled(kName)) platform::StopService(kName, 5s, &status);
  }

  // The program path goes in front of the arguments because RunChild takes the whole command as
  // one list. The result is the child's exit status.
  int Run(const char* program, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), program);
    return testing::RunChild(arguments, output);
  }
  int Qvr(std::vector<std::string> arguments) {
    return Run(KORVANE_QVRSERVICE, std::move(arguments));
  }

  // The service layer's status once it shows `state`, or as it stands after 10 s.
  platform::ServiceStatus WaitForState(std::uint32_t state) {
    platform::ServiceStatus status;
    for (int i = 0; i < 1000; ++i) {
      // A failed query counts as "not yet" and is tried again. 1000 tries with a 10 ms sleep make
      // up the 10 s, and a caller must still check the state it gets back.
      if (platform::QueryServiceStatus(kName, &status) == ERROR_SUCCESS &&
          status.dwCurrentState == state)
        break;
      std::this_thread::sleep_for(10ms);
    }
    return status;
  }

  // A missing key and a missing value both give false; the value's content is not looked at.
  bool LocalServiceIsSet() {
    platform::RegKey key;
    platform::RegValue value;
    return platform::RegKey::Open(platform::HKEY_CLASSES_ROOT,
                                  "AppID\\{78F5EA2D-D2E2-4FC5-8DEE-66941C14A25E}",
                                  platform::RegAccess::Read, &key) == ERROR_SUCCESS &&
           key.QueryValue("LocalService", &value) == ERROR_SUCCESS;
  }

  // The last line of the output that is an event-log line.
  static std::string LastEventLine(const std::string& text) {
    std::istringstream lines(text);
    std::string last;
    for (std::string line; std::getline(lines, line);) {
      // rfind with position 0 matches only at the start of the line, so a line that merely
      // mentions the prefix is passed over. Without a match the result stays empty.
      if (line.rfind("QVRService[", 0) == 0) last = line;
    }
    return last;
  }

  const std::filesystem::path output = testing::CurrentTestRoot() / "qvrservice.out";
};

// The cases run in order against one registry. "-RegServer now" registers nothing, since a switch
// counts only at the end, so it gives 2 like a bare run. "-unregserver" succeeds with nothing to
// remove, and the last run shows that it left no application id behind.
TEST_F(QvrServiceProcessTest, SwitchesRunNothingAndARunNeedsTheApplicationId) {
  const struct {
    std::vector<std::string> arguments;
    int status;
  } cases[] = {
      {{}, 2},                     // the application id is missing
      {{"-RegServer", "now"}, 2},  // no switch: a run, unregistered
      {{"-unregserver"}, 0},
      {{}, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Qvr(c.arguments), c.status) << c.arguments.size();
  }
  EXPECT_FALSE(platform::IsServiceInstalled(kName));
}

TEST_F(QvrServiceProcessTest, InstalledServiceIsStartedByTheServiceLayerAndStoppedWithinItsWait) {
  // The link server is registered first because the dispatcher creates it by class id.
  ASSERT_EQ(Run(KORVANE_REGSVR, {KORVANE_ASN1_MODULE_PATH}), 0) << testing::ReadWholeFile(output);
  platform::RegKey linkServer;
  EXPECT_EQ(platform::RegKey::Open(platform::HKEY_CLASSES_ROOT,
                                   "CLSID\\{24ECA933-8151-11D3-A392-00104B4DFB35}\\InprocServer32",
                                   platform::RegAccess::Read, &linkServer),
            ERROR_SUCCESS);

  // The slash and the capitals also check that both switch prefixes and any letter case are taken.
  ASSERT_EQ(Qvr({"/SERVICE"}), 0) << testing::ReadWholeFile(output);
  platform::ServiceConfig config;
  ASSERT_EQ(platform::QueryServiceConfig(kName, &config), ERROR_SUCCESS);
  EXPECT_EQ(config.display_name, kName);
  EXPECT_EQ(config.image_path, std::filesystem::canonical(KORVANE_QVRSERVICE).string());
  // No stored arguments means that the service layer starts the program without a switch, which
  // makes it run.
  EXPECT_TRUE(config.arguments.empty());
  EXPECT_TRUE(config.dependencies.empty());
  EXPECT_EQ(config.start_type, platform::SERVICE_AUTO_START);
  EXPECT_EQ(config.description, "QVR Relay Service");
  EXPECT_TRUE(LocalServiceIsSet());

  // The switch's exit status does not show how far the service has come, so its state is polled.
  platform::ServiceStatus status = WaitForState(platform::SERVICE_RUNNING);
  ASSERT_EQ(status.dwCurrentState, platform::SERVICE_RUNNING) << testing::ReadWholeFile(output);
  EXPECT_NE(status.dwProcessId, 0u);
  // The service must be a process of its own, not something running inside the test.
  EXPECT_NE(status.dwProcessId, static_cast<std::uint32_t>(::getpid()));
  EXPECT_EQ(platform::StopService(kName, 3s, &status), ERROR_SUCCESS);
  EXPECT_EQ(status.dwCurrentState, platform::SERVICE_STOPPED);
  EXPECT_EQ(status.dwWin32ExitCode, 0u);
}

class ForegroundStopTest : public QvrServiceProcessTest,
                           public ::testing::WithParamInterface<int> {};

TEST_P(ForegroundStopTest, RegServerAfterServiceLeavesADaemonThatTheSignalStops) {
  ASSERT_EQ(Qvr({"-Service"}), 0);
  // Waiting for the running state makes the next switch act on a live service, not on one still
  // starting.
  ASSERT_EQ(WaitForState(platform::SERVICE_RUNNING).dwCurrentState, platform::SERVICE_RUNNING);
  ASSERT_EQ(Qvr({"-RegServer"}), 0);  // stops and removes the service
  EXPECT_FALSE(platform::IsServiceInstalled(kName));
  EXPECT_FALSE(LocalServiceIsSet());

  const std::filesystem::path daemonOutput = testing::CurrentTestRoot() / "daemon.out";
  testing::ChildProcess daemon({KORVANE_QVRSERVICE}, daemonOutput);
  // The signal is sent only after this line appears, so it meets a started daemon and not one
  // still setting up.
  ASSERT_TRUE(testing::WaitForText(daemonOutput, "QVRService started"))
      << testing::ReadWholeFile(daemonOutput);
  ASSERT_TRUE(daemon.Signal(GetParam()));
  EXPECT_EQ(daemon.Wait(), 0);
  // Read after Wait has returned, when the daemon has written its last line.
  EXPECT_EQ(LastEventLine(testing::ReadWholeFile(daemonOutput)), kStoppedLine)
      << testing::ReadWholeFile(daemonOutput);
}

INSTANTIATE_TEST_SUITE_P(Signals, ForegroundStopTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                           // These names replace the default index in the test's name. Anything
                           // but SIGTERM is called SIGINT, so a third signal needs a branch of its
                           // own, as GoogleTest refuses duplicate names.
                           return info.param == SIGTERM ? "SIGTERM" : "SIGINT";
                         });

}  // namespace
}  // namespace korvane::dispatcher
