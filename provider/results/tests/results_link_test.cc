// The result handlers over a whole link: the real link server, its dispatch thread and switch
// 0 over loopback TCP to the simulated PBX node (node type 3, establish mode 1, which opens
// lines without waiting for the link), whose script answers the provider's requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "korvane/pbx_node_sim/pbx_node.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/platform/clock.h"
#include "korvane/privdata/maint.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config_testing/store_seams.h"
#include "korvane/provider_link/dispatch_thread.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/thread_timers.h"
#include "korvane/provider_link_setup/link_establishment.h"
#include "korvane/provider_receive/provider_interfaces.h"
#include "korvane/provider_requests/call_control_requests.h"
#include "korvane/provider_requests/device_requests.h"
#include "korvane/provider_testing/pbx_script.h"
#include "korvane/provider_testing/snapshot_results.h"
#include "results_fixture.h"

namespace korvane::provider {
namespace {

using namespace CSTA3V6;
namespace sim = pbx_node_sim;

constexpr DWORD kWait = 5000;
const std::uint8_t kCrossRef[] = {0x0C, 0x07};

// Checks the condition under the provider lock, so it may read state that the dispatch thread
// changes. The lock is released before each sleep; otherwise that thread could not make the
// progress being waited for. With 5,000 rounds of at least 1 ms it gives up after 5 seconds or
// more.
bool Eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 5000; ++i) {
    {
      std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
      if (condition()) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

codec::CSTAMsg HeartbeatAnswer(std::int32_t invokeId) {
  // The reference 0x31 is what the first test looks for in HeartbeatID, as proof that a request
  // went to the node and its answer came back through the handler.
  privdata::ACL2 frame;
  frame.Application = privdata::ACL2::MAINTApplication;
  frame.Action = privdata::ACL2::AINFO;
  privdata::MAINT maint;
  maint.CrossRef = 0x31;
  frame.payload = maint;
  auto* result = new EscapeResult;
  result->choiceId = EscapeResult::extensionsCid;
  result->extensions = AclExtensions(frame);
  return testing::ResultOf(invokeId, 51, result);
}

codec::CSTAMsg OneEstablishedCall(std::int32_t invokeId) {
  return testing::SnapshotDeviceResultOf(
      invokeId, {{.callId = "\x05\x01", .simple = SimpleCallState::callEstablished}});
}

class ResultsLinkTest : public ProviderLinkTest {
 protected:
  ResultsLinkTest() {
    InstallProviderInterfaces();
    testing::ResetStoreSeams();
  }
  // Registration is done here and not in the constructor because a fatal assertion needs a
  // function returning void.
  void SetUp() override { ASSERT_TRUE(RegisterLinkServer(KORVANE_ASN1_MODULE_PATH)); }
  // Both threads are released here, while the node and the script still exist; the fixture's
  // members are destroyed only after TearDown. The timer thread goes first.
  void TearDown() override {
    ReleaseTimerThread();
    ReleaseDispatchThread();
  }

  // The steps depend on each other: the node must be running before its port can be put into the
  // configuration, and the configuration must be complete before the dispatch thread starts using
  // it. Tests add their script answers first, because the link sends its heartbeat without further
  // prompting.
  void Establish() {
    sim::PbxNodeSettings settings = sim::DefaultPbxNodeSettings();
    settings.logins.push_back(sim::ProviderDirectLogin(settings.logins.at(0)));
    node_ = std::make_unique<sim::PbxNode>(settings,
                                           std::vector<sim::HandlerFactory>{script_.Handler()});
    // Start reports a failure by a value that tests true, hence the inverted assertion.
    ASSERT_FALSE(node_->Start());
    Core().XeltCfg.dwSystem = 3;
    Core().XeltCfg.dwNumNodes = 1;
    Core().XeltCfg.dwEstablishCSTAMode = 1;
    Core().XeltCfg.dwEstablishCSTATimeOut = 5;
    Core().XeltCfg.dwCheckInterval = 60;
    Core().XeltCfg.dwCheckTimeOut = 5;
    // The loopback address as one number, with its first octet in the highest byte. The port is
    // whatever the running node reports.
    Core().XeltCfg.node_id[0].dwIPAddress = 0x7F000001;
    Core().XeltCfg.node_id[0].dwIPPort = node_->port();
    ASSERT_TRUE(CreateDispatchThread());
    ASSERT_TRUE(WaitForDispatchThreadRunning(kWait));
    // Outside establish mode 2 the set-up waits for the link, which the dispatch thread
    // brings up under the provider lock: it is called without it, as a line open does after
    // releasing it.
    ASSERT_TRUE(Establish_CSTA_Link(0));
  }

  // Declared before the node, so it is destroyed after it and the node's handler does not outlast
  // its script.
  testing::PbxScript script_;
  std::unique_ptr<sim::PbxNode> node_;
  // Real time is used here because the link, its timers and the node run on threads of their own.
  // NoisyNodeTest puts the fake clock back on top of this one.
  platform::ScopedClockForTest realClock_{platform::SystemClock()};
};

TEST_F(ResultsLinkTest, MonitorStartSnapshotHeartbeatAndAnErrorOverTheLink) {
  script_.Add(testing::AnswerInvokes(
      71, [](std::int32_t id) { return sim::MakeMonitorStartResult(id, kCrossRef); }));
  script_.Add(testing::AnswerInvokes(74, &OneEstablishedCall));
  script_.Add(testing::AnswerInvokes(51, &HeartbeatAnswer));
  script_.Add(testing::AnswerInvokes(10, &sim::MakeGenericError));
  AddStation(0, "4711");
  ClearEvents();
  Establish();
  ASSERT_TRUE(Eventually([] { return LinkLayer().HeartbeatID[0].load() == 0x31; }));  // confirmed
  {
    // The lock is held from sending the request until its entry is filled. The node may answer at
    // once, but the dispatch thread cannot handle the answer before the lock is free, so it finds
    // the entry in place.
    std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
    ASSERT_EQ(LinkLayer().LinkEstablished[0], 1u);
    const DWORD invokeId =
        C3_Send_CSTA_Monitor_start("4711", Core().LineTable[0]->MonitorFilter, 0);
    ASSERT_NE(invokeId, 0u);
    fill_invokeIDtable(invokeId, 71, 0, 0, 0);
  }
  // This flag comes at the end of a chain: the result of 71 makes the handler send 74, and the
  // scripted answer with one established call completes the initial query.
  ASSERT_TRUE(Eventually([] { return Core().LineTable[0]->bInitialQueryDone == 1; }));
  {
    std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
    EXPECT_EQ(Core().LineTable[0]->CrossRefID.size(), 2u);
    EXPECT_EQ(Core().LineTable[0]->dwCallState[0], DWORD{tapi::LINECALLSTATE_CONNECTED});
  }
  const Lines events = TakeEvents();
  // The size is checked before events are indexed. Just the first two have a fixed place; the new
  // call may stand anywhere behind them.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[0], "LINE_LINEDEVSTATE(4)");
  EXPECT_EQ(events[1], "LINE_LINEDEVSTATE(40)");
  EXPECT_NE(std::find(events.begin(), events.end(), "LINE_NEWCALL"), events.end());

  {
    std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
    const DWORD invokeId = C3_Send_CSTA_Make_call("4711", "0815", 0);
    ASSERT_NE(invokeId, 0u);
    // The 66 is the request id that must come back with the completion, here paired with the
    // failure that the node's generic error is turned into.
    fill_invokeIDtable(invokeId, 10, 66, 0, 0x2000);
  }
  EXPECT_TRUE(Eventually([] { return !Completions().empty(); }));
  // This guard lasts to the end of the test body and is gone before TearDown releases the threads,
  // which may need the lock.
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  EXPECT_EQ(Completions(),
            (std::vector<std::pair<DWORD, LONG>>{{66, tapi::LINEERR_OPERATIONFAILED}}));
}

// A node that answers invokes nobody sent: 2,000 monitorStart results (all for one cross
// reference), errors and rejects. The link paces at 48 ms a unit on the fake clock, which the
// test moves on in steps of 1 ms as real time passes.
class NoisyNodeTest : public ResultsLinkTest {
 protected:
  // Moves the fake clock on until `done` holds or `limit` ms of it passed.
  bool TickUntil(const std::function<bool()>& done, std::uint64_t limit = 60000) {
    // The limit counts fake milliseconds, but each step also sleeps for a real one so that the
    // other threads can run. Unlike Eventually this takes no lock, so a condition that reads
    // shared state has to lock for itself.
    const std::uint64_t start = clock_.SteadyMilliseconds();
    while (clock_.SteadyMilliseconds() - start < limit) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      clock_.Advance(std::chrono::milliseconds(1));
    }
    return false;
  }

  // Built after the base class's realClock_, so it is the clock in force during these tests, and
  // it is removed first.
  platform::ScopedClockForTest fakeClock_{clock_};
};

TEST_F(NoisyNodeTest, UnsolicitedAnswersStopTheMonitorOnceAndLetTheNextCallThroughAtOnce) {
  const std::uint8_t crossRef[] = {0x7E, 0x00, 0x00, 0x01};
  script_.Add(testing::AnswerInvokes(51, &HeartbeatAnswer));
  script_.Add(
      testing::AnswerInvokes(73, [](std::int32_t id) { return sim::MakeNoDataResult(id, 73); }));
  AddStation(0, "4711");
  Core().XeltCfg.dwTransmissionInterval = 48;
  Core().XeltCfg.dwMaxInvokeTimeOut = 120;
  // A fatal failure inside Establish would leave just that function; this wrapper makes it end the
  // test too.
  ASSERT_NO_FATAL_FAILURE(Establish());
  constexpr std::int32_t kMarker = 30000;  // the one answer the provider waits for
  {
    std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
    // The marker lies outside the flood's ids, 10000 to 11999. It is sent last on the same
    // connection, so its completion shows that the answers before it have been received.
    fill_invokeIDtable(kMarker, 2, 77, 0, 0);
  }
  for (std::int32_t i = 0; i < 2000; ++i) {
    const std::int32_t invokeId = 10000 + i;
    // The 2,000 answers split into 667 monitor results, 667 errors and 666 rejects.
    switch (i % 3) {
      case 0:
        ASSERT_TRUE(node_->Send(sim::MakeMonitorStartResult(invokeId, crossRef)));
        break;
      case 1:
        ASSERT_TRUE(node_->Send(sim::MakeGenericError(invokeId)));
        break;
      default:
        ASSERT_TRUE(node_->Send(sim::MakeInvokeReject(invokeId)));
        break;
    }
  }
  ASSERT_TRUE(node_->Send(sim::MakeGenericError(kMarker)));
  ASSERT_TRUE(TickUntil([] {
    std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
    return !Completions().empty();
  }));

  // Time is measured from here, after the flood, so the limit below covers just what the flood
  // left waiting in front of the call.
  const std::uint64_t start = clock_.SteadyMilliseconds();
  {
    std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
    const DWORD invokeId = C3_Send_CSTA_Make_call("4711", "0815", 0);
    ASSERT_NE(invokeId, 0u);
    fill_invokeIDtable(invokeId, 10, 66, 0, 0x2000);
  }
  // The wait inside has a length of 0 because the clock moves between checks. A blocking wait
  // would hold the fake clock still, and the paced link would send nothing more.
  ASSERT_TRUE(TickUntil([this] {
    return node_->WaitForUnit(sim::Invoke(10), std::chrono::milliseconds(0)).has_value();
  }));
  // At 48 ms a unit, 1,000 ms leave room for about 20 units ahead of the call. One stop for each
  // of the 667 results would take 667 x 48 = 32,016 ms.
  EXPECT_LE(clock_.SteadyMilliseconds() - start, 1000u);

  std::size_t stops = 0;
  for (const sim::ReceivedUnit& unit : node_->ReceivedUnits()) {
    if (sim::Invoke(73)(unit)) ++stops;
  }
  EXPECT_GE(stops, 1u);
  EXPECT_LE(stops, 60u);  // one per answered stop, not one per result (667)
  // Each kind of unmatched answer writes at most 10 trace lines.
  const std::string trace = TraceText();
  // Counts the occurrences by searching again one character behind each hit. The limit of 30 comes
  // from three kinds of answer with at most 10 lines each.
  std::size_t dropped = 0;
  for (std::size_t at = trace.find("no request pending"); at != std::string::npos;
       at = trace.find("no request pending", at + 1)) {
    ++dropped;
  }
  EXPECT_LE(dropped, 30u);

  const std::vector<std::uint32_t> ids = EventIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 1003u), 0) << "no event-log record per reject";
}

}  // namespace
}  // namespace korvane::provider
