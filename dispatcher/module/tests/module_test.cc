// Registration, the run's start and its loop halves, in the test process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "korvane/platform/clock.h"
#include "korvane/platform/event_loop.h"
#include "module_fixture.h"

namespace korvane::dispatcher {
namespace {

using platform::ERROR_SUCCESS;
using platform::HKEY_CLASSES_ROOT;
using platform::HKEY_LOCAL_MACHINE;
using platform::RegAccess;
using platform::RegKey;
using platform::RegValue;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string StringValue(platform::RegRoot root, const std::string& path, const std::string& name) {
  RegKey key;
  RegValue value;
  if (RegKey::Open(root, path, RegAccess::Read, &key) != ERROR_SUCCESS ||
      key.QueryValue(name, &value) != ERROR_SUCCESS) {
    return "<none>";
  }
  return value.AsString();
}

bool KeyExists(platform::RegRoot root, const std::string& path) {
  RegKey key;
  return RegKey::Open(root, path, RegAccess::Read, &key) == ERROR_SUCCESS;
}

const std::string kAppIdKey = "AppID\\" + std::string(kAppId);

TEST_F(ModuleTest, RegistrationWritesTheApplicationIdAndTheEventSource) {
  // The local service mark is set beforehand so that its absence after -RegServer shows a removal
  // and not merely a value never written.
  WriteAppId(true);  // left by an earlier -Service
  EXPECT_EQ(module.Main("-RegServer"), 0u);
  EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, kAppIdKey, ""), "QVRService");
  EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, "AppID\\QVRService.EXE", "AppID"), kAppId);
  EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, kAppIdKey, "LocalService"), "<none>");
  const std::string source =
      "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\QVRService";
  // The message file is the running executable itself, which in this process is the test binary,
  // hence the comparison with the link in /proc/self/exe.
  EXPECT_EQ(StringValue(HKEY_LOCAL_MACHINE, source, "EventMessageFile"),
            std::filesystem::read_symlink("/proc/self/exe").string());
  EXPECT_FALSE(module.IsInstalled());
  EXPECT_THAT(nodes.records, IsEmpty());  // registering runs nothing
}

TEST_F(ModuleTest, UnregistrationRemovesTheValuesAndTheApplicationId) {
  ASSERT_EQ(module.RegisterServer(false), platform::S_OK);
  RegKey qvr;
  ASSERT_EQ(RegKey::Create(HKEY_LOCAL_MACHINE, "Software\\Korvane\\QVR", &qvr), ERROR_SUCCESS);
  // TSPLoginUser is the counterpart to the other three: unregistering removes named values and
  // leaves the key with whatever else it holds.
  for (const char* name : {"IP_ADDRESS", "LIB2", "LIB3", "TSPLoginUser"}) qvr.SetString(name, "x");

  EXPECT_EQ(module.Main("/UnregServer"), 0u);
  for (const char* name : {"IP_ADDRESS", "LIB2", "LIB3"}) {
    EXPECT_EQ(StringValue(HKEY_LOCAL_MACHINE, "Software\\Korvane\\QVR", name), "<none>") << name;
  }
  EXPECT_EQ(StringValue(HKEY_LOCAL_MACHINE, "Software\\Korvane\\QVR", "TSPLoginUser"), "x");
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kAppIdKey));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "AppID\\QVRService.EXE"));
  // Only the program's own two keys go; their parent stays, as other applications keep their ids
  // under it.
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "AppID"));
  // Without the application id the program does not run.
  EXPECT_EQ(module.Main(""), 2u);
  EXPECT_THAT(nodes.records, IsEmpty());
}

// The result is 2, and neither a node nor an event appears, so the check comes before anything of
// the run is set up.
TEST_F(ModuleTest, WithoutTheApplicationIdTheProgramEndsAtOnce) {
  EXPECT_EQ(module.Main(""), 2u);
  EXPECT_EQ(module.Main("-RegServer now"), 2u);  // no switch: a run
  EXPECT_THAT(nodes.records, IsEmpty());
  EXPECT_THAT(events.Records(), IsEmpty());
}

// ServiceMain is called directly, with no service layer behind it. The run must not go on without
// a control handler: one event is written and no node is created.
TEST_F(ModuleTest, ServiceMainOutsideTheServiceLayerReportsTheMissingHandler) {
  module.ServiceMain({std::string(kServiceName)});
  EXPECT_THAT(Texts(), ElementsAre("Handler not installed"));
  EXPECT_EQ(platform::FormatEventLine(events.Records().at(0)),
            "QVRService[category 4 \"NeedAttention\"] error id 0xC0000FA7: "
            "Failure: Handler not installed");
  EXPECT_THAT(nodes.records, IsEmpty());
}

// The fake clock moves only through Advance, so the timer's period can be checked to the
// millisecond without waiting.
TEST_F(ModuleTest, TheTimerTicksTheDispatcherEverySecondUntilTheStop) {
  platform::FakeClock clock;
  platform::EventLoop loop(clock);
  module.EnterRun(loop);
  ASSERT_EQ(nodes.records.size(), 1u);
  // This record is read again after LeaveRun, when the node itself is destroyed; it is held by
  // nodes, not by the node.
  testing::NodeRecord& node = *nodes.records[0];
  EXPECT_EQ(node.starts, 1);
  EXPECT_THAT(Texts(), Contains("QVRService started"));

  // At 999 ms no tick is due; one more millisecond brings the tick of 1000, and a further 1000 ms
  // the tick of 2000.
  clock.Advance(std::chrono::milliseconds(999));
  loop.Poll();
  EXPECT_THAT(node.ticks, IsEmpty());
  clock.Advance(std::chrono::milliseconds(1));
  loop.Poll();
  clock.Advance(std::chrono::milliseconds(1000));
  loop.Poll();
  EXPECT_THAT(node.ticks, ElementsAre(1000u, 2000u));

  module.Handler(platform::SERVICE_CONTROL_STOP);
  bool ranAfterStop = false;
  // The task is posted after the stop, so it would run only if the loop took up work again. That
  // it does not run shows the stop takes effect before queued work.
  loop.Post([&] { ranAfterStop = true; });
  loop.RunFor(std::chrono::seconds(5));  // the stop ends it at once
  EXPECT_FALSE(ranAfterStop);
  module.LeaveRun();
  EXPECT_EQ(node.stops, 1);
  EXPECT_TRUE(node.destroyed);
  // LeaveRun has to take the timer off the loop, which outlives the run here; a timer left behind
  // could still tick after the node is gone.
  EXPECT_FALSE(loop.IsTimerSet(platform::EventLoop::kThreadTimers, 0));
}

// A dispatcher that cannot serve ends the run at once, its reason the exit code; a node
// that started keeps it running.
TEST_F(ModuleTest, ADispatcherThatCannotServeEndsTheRunWithItsReason) {
  // Each case needs its own proxy, because the configuration source and the node's start result
  // differ; the fixture's proxy and module stay unused. A null configuration stands for one that
  // cannot be read, and a start result of 0 for a node that did not start.
  const struct {
    const char* name;
    bool configurationRead;
    int nodeStart;
    std::uint32_t exitCode;
  } cases[] = {
      {"started", true, 1, 0},
      {"configuration unreadable", false, 1, CQVRProxy::kConfigurationUnreadable},
      {"node not started", true, 0, CQVRProxy::kNodeNotStarted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::RecordingNodes recording;
    recording.prepare = [&](testing::NodeRecord& record) { record.startResult = c.nodeStart; };
    configdb::CQVRConfig configuration;
    CQVRProxy dispatcher{recording.Factory(), [&]() -> configdb::CQVRConfig* {
                           return c.configurationRead ? testing::LoadOnFirstUse(configuration)
                                                      : nullptr;
                         }};
    CServiceModule run{dispatcher};
    platform::FakeClock clock;
    platform::EventLoop loop(clock);
    run.EnterRun(loop);
    bool ran = false;
    // Posted after EnterRun, this task runs only if the start did not already end the loop, which
    // is how the cases with exit code 0 are told from the others.
    loop.Post([&] { ran = true; });
    loop.RunFor(std::chrono::milliseconds(10));
    EXPECT_EQ(ran, c.exitCode == 0) << "the loop ends at once";
    EXPECT_EQ(run.Status().dwWin32ExitCode, c.exitCode);
    run.LeaveRun();
  }
}

// The stop arrives while the module has no loop to end. It must be remembered until EnterRun, or
// the service would start and keep running in spite of an accepted stop.
TEST_F(ModuleTest, AStopBeforeTheLoopEndsTheLoopAtOnce) {
  platform::FakeClock clock;
  platform::EventLoop loop(clock);
  module.Handler(platform::SERVICE_CONTROL_STOP);
  module.EnterRun(loop);
  bool ranAfterStop = false;
  loop.Post([&] { ranAfterStop = true; });
  loop.RunFor(std::chrono::seconds(5));
  EXPECT_FALSE(ranAfterStop);
  module.LeaveRun();
}

TEST_F(ModuleTest, OnlyTheStopOfTheControlsEndsTheLoopAndUnknownOnesAreReported) {
  platform::FakeClock clock;
  platform::EventLoop loop(clock);
  module.EnterRun(loop);
  // Of these five controls, 128 is the one without a name of its own. The others pass without a
  // report, and none of the five, the shutdown included, ends the loop.
  for (std::uint32_t control : {platform::SERVICE_CONTROL_PAUSE, platform::SERVICE_CONTROL_CONTINUE,
                                platform::SERVICE_CONTROL_INTERROGATE,
                                platform::SERVICE_CONTROL_SHUTDOWN, std::uint32_t{128}}) {
    module.Handler(control);
  }
  bool ran = false;
  loop.Post([&] { ran = true; });
  loop.Poll();
  EXPECT_TRUE(ran);  // still running
  EXPECT_THAT(Texts(), Contains("Wrong service-request"));
  // Contains would also pass with several reports, so they are counted: five controls must give
  // exactly one.
  std::size_t wrong = 0;
  for (const std::string& text : Texts()) wrong += text == "Wrong service-request" ? 1 : 0;
  EXPECT_EQ(wrong, 1u);
  module.LeaveRun();
}

}  // namespace
}  // namespace korvane::dispatcher
