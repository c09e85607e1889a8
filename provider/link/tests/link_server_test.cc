// The dispatch thread with the real link server, and a whole link: the server's library
// registered in the test's root, switch 0 connected over loopback TCP to the simulated PBX
// node.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/pbx_node.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/platform/bstr.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/dispatch_thread.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/request_ids.h"
#include "korvane/provider_link/send_out.h"
#include "link_seams_recorder.h"
#include "provider_link_fixture.h"

namespace korvane::provider {
namespace {

namespace sim = pbx_node_sim;

constexpr DWORD kWait = 5000;

// A bounded wait for what other threads do; it ends as soon as `done` holds.
bool Eventually(const std::function<bool()>& done) {
  // Uses real time, not the test's clock, so advancing that clock neither shortens nor ends the
  // wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    // The deadline is looked at only after the condition has failed, so a condition that already
    // holds returns at once.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Matches the start of a line: "GetCsta3Data(" finds a receive of any length, while a full line
// such as "SendAssociationRequest(0)" also fixes the switch.
bool Recorded(const std::string& call) {
  for (const std::string& c : LinkSeamsRecorder::Calls()) {
    if (c.rfind(call, 0) == 0) return true;
  }
  return false;
}

std::size_t Count(const std::vector<std::uint32_t>& ids, std::uint32_t id) {
  return static_cast<std::size_t>(std::count(ids.begin(), ids.end(), id));
}

using DispatchThreadTest = ProviderLinkTest;

TEST_F(DispatchThreadTest, WithTheLinkServerUnregisteredItWrites1004OnceAndEndsWithCode2) {
  // Starting the thread succeeds even without a registered server; the failure shows only in the
  // exit code and the event.
  ASSERT_TRUE(CreateDispatchThread());
  ASSERT_TRUE(WaitForDispatchThreadEndForTest(kWait));
  EXPECT_EQ(DispatchThreadExitCodeForTest(), kDispatchExitNoLinkObject);
  // A wait of 0 only asks for the present state, and a thread that has ended does not count as
  // running.
  EXPECT_FALSE(WaitForDispatchThreadRunning(0));
  ReleaseDispatchThread();
  EXPECT_FALSE(DispatchThreadStarted());
  EXPECT_FALSE(LinkLayer().bDispatchThreadRunning);
  EXPECT_EQ(EventLines(), std::vector<std::string>{"1004 "});
  EXPECT_FALSE(LinkObjectOf(0));
}

class LinkServerTest : public ProviderLinkTest {
 protected:
  // The registration has to be there before a test starts the thread, because the thread creates
  // the link objects from it.
  void SetUp() override { ASSERT_TRUE(RegisterLinkServer(KORVANE_ASN1_MODULE_PATH)); }
  // Also runs after tests that have released the thread themselves, so ReleaseDispatchThread has
  // to accept a repeated call.
  void TearDown() override { ReleaseDispatchThread(); }

  void StartLink(sim::PbxNode& node) {
    // Start's result converts to true on failure, hence ASSERT_FALSE.
    ASSERT_FALSE(node.Start());
    ASSERT_TRUE(CreateDispatchThread());
    ASSERT_TRUE(WaitForDispatchThreadRunning(kWait));
    platform::ComPtr<link::IAsn1Connection> object = LinkObjectOf(0);
    ASSERT_TRUE(object);
    // The phase is set before the connection is requested, so it is in place when the link comes
    // up.
    ASSERT_EQ(object->put_CstaPhase(3), platform::S_OK);
    platform::UniqueBstr address(platform::BstrFromAnsi("127.0.0.1"));
    ASSERT_EQ(object->ReqTcpConnection(node.port(), address.get()), platform::S_OK);
    ASSERT_TRUE(node.WaitForLinks(1));
    // The node seeing the link is not enough: the recorded request proves that the connect event
    // has also passed through to the connector, so a test may begin sending.
    ASSERT_TRUE(Eventually([] { return Recorded("SendAssociationRequest(0)"); }));
  }
};

TEST_F(LinkServerTest, TheThreadCreatesTheLinkObjectsAndLetsThemGoAtTheStop) {
  ASSERT_TRUE(CreateDispatchThread());
  ASSERT_TRUE(WaitForDispatchThreadRunning(kWait));
  EXPECT_TRUE(LinkLayer().bDispatchThreadRunning);
  for (DWORD s = 0; s < kMaxNodes; ++s) EXPECT_TRUE(LinkObjectOf(s)) << s;
  EXPECT_NE(LinkServerLoadAddress(), 0u);
  const std::vector<std::string> events = EventLines();
  ASSERT_EQ(events.size(), 1u);
  // Only the beginning is compared, because the text after the library's name depends on the
  // build.
  EXPECT_EQ(events[0].rfind("4001 libkorvane-asn1.so: ", 0), 0u) << events[0];
  ReleaseDispatchThread();
  for (DWORD s = 0; s < kMaxNodes; ++s) EXPECT_FALSE(LinkObjectOf(s)) << s;
  EXPECT_FALSE(LinkLayer().bDispatchThreadRunning);
}

TEST_F(LinkServerTest, UnitsTravelBothWaysAndTheNodesCloseIsOneLinkLoss) {
  sim::PbxNode node(sim::DefaultPbxNodeSettings());
  StartLink(node);

  const sim::Octets result = sim::EncodeUnit(sim::MakeSystemStatusResult(9));
  ASSERT_TRUE(SendOutCstaData(result.data(), static_cast<std::int32_t>(result.size()), 0,
                              ASN1_REQID_SYSTEMSTATUS_RESULT));
  const auto received = node.WaitForUnit(sim::Result(CSTA3V6::kSystemStatus));
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(received->octets, result);

  // Encoded here only to learn its length, which the recorded receive line must show.
  const sim::Octets invoke = sim::EncodeUnit(sim::MakeSystemStatusInvoke(3));
  ASSERT_TRUE(node.Send(sim::MakeSystemStatusInvoke(3)));
  ASSERT_TRUE(Eventually([] { return Recorded("GetCsta3Data("); }));
  EXPECT_EQ(LinkSeamsRecorder::Calls().back(),
            "GetCsta3Data(" + std::to_string(invoke.size()) + ",0)");
  // The receive must not run on the test's own thread.
  EXPECT_NE(LinkSeamsRecorder::GetCsta3DataThread(), std::this_thread::get_id());

  node.DropLinks();
  // Waiting for 1001 makes sure the loss has been handled before the thread is released; otherwise
  // the release could drop it from the queue.
  ASSERT_TRUE(Eventually([&] { return Count(EventIds(), 1001) == 1; }));
  ReleaseDispatchThread();  // whatever was still queued has been handled or dropped
  // Read again after the thread has gone, so a second report of the same loss would show up as a
  // count of 2.
  const std::vector<std::uint32_t> ids = EventIds();
  EXPECT_EQ(Count(ids, 1009), 1u);
  EXPECT_EQ(Count(ids, 1001), 1u);
  EXPECT_EQ(LinkLayer().LinkCloseExpected[0], 1u);
}

std::size_t ReceiveCalls() {
  std::size_t count = 0;
  for (const std::string& call : LinkSeamsRecorder::Calls()) {
    if (call.rfind("GetCsta3Data(", 0) == 0) ++count;
  }
  return count;
}

TEST_F(LinkServerTest, AHangingHandlerIsLeftToItselfAndQueuedEventsStayUnhandled) {
  sim::PbxNode node(sim::DefaultPbxNodeSettings());
  StartLink(node);
  platform::ManualResetEvent entered;
  platform::ManualResetEvent goOn;
  // The action blocks the thread that handles link events. Its wait is capped at 10 seconds, so a
  // test that fails early does not leave it blocked for good.
  LinkSeamsRecorder::OnGetCsta3Data() = [&](DWORD, const unsigned char*, DWORD) {
    entered.Set();
    goOn.WaitFor(std::chrono::seconds(10));
  };
  ASSERT_TRUE(node.Send(sim::MakeSystemStatusInvoke(3)));
  // The first unit must be inside the handler before the second is sent; only then is the second
  // sure to wait behind it.
  ASSERT_TRUE(entered.WaitFor(std::chrono::seconds(5)));
  ASSERT_TRUE(node.Send(sim::MakeSystemStatusInvoke(4)));  // queued behind the hanging one
  // Nothing visible marks the second unit's arrival in the queue, so the test simply gives it a
  // little time.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));

  // The release's time-out passes on the clock while it waits.
  std::thread timePasses([&] {
    // The pause lets ReleaseDispatchThread begin its wait first. Its time-out is measured on the
    // test's clock, which moves only when advanced, so without this helper thread the release
    // would go on waiting for the blocked handler.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    clock_.Advance(std::chrono::milliseconds(Core().XeltCfg.dwReleaseDispatchThreadTimeOut));
  });
  ReleaseDispatchThread();
  timePasses.join();
  EXPECT_EQ(EventLines().back(), "2006 ReleaseDispatchThread");
  EXPECT_EQ(events_.Records().back().category, 6);
  // The provider no longer counts the thread as started, although it is still inside the handler.
  EXPECT_FALSE(DispatchThreadStarted());
  EXPECT_TRUE(LinkObjectOf(0));  // still the thread's, until it ends

  goOn.Set();
  // This also keeps the two events alive until the handler has stopped using them, since the
  // action holds them by reference.
  ASSERT_TRUE(WaitForDispatchThreadEndForTest(kWait));
  EXPECT_FALSE(LinkObjectOf(0));
  // Two units were sent but one receive is recorded: once let go, the thread ended without taking
  // the second from the queue.
  EXPECT_EQ(ReceiveCalls(), 1u);
}

}  // namespace
}  // namespace korvane::provider
