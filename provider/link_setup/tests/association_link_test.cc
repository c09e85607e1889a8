// The association over a whole link: the real link server, its dispatch thread and switch 0
// over loopback TCP, set up in establish mode 2: for node type 3 to the simulated PBX node,
// for node type 5 to the dispatcher (qvrservice, a process of its own) in front of it.
// The receive path here is the test's: it hands every association response to
// C3_OnACSE_AARE, as the provider's receive path does.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "korvane/codec.h"
#include "korvane/dispatcher_config_testing/dispatcher_database.h"
#include "korvane/pbx_node_sim/pbx_node.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/process_testing/child_process.h"
#include "korvane/process_testing/free_port.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/dispatch_thread.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link_setup/association.h"
#include "korvane/provider_link_setup/link_establishment.h"
#include "korvane/testing/temp_root.h"
#include "link_seams_recorder.h"
#include "provider_link_fixture.h"
#include "setup_link_callbacks.h"

namespace korvane::provider {
namespace {

namespace sim = pbx_node_sim;
using namespace CSTA3V6;

constexpr DWORD kWait = 5000;

// Polls every millisecond, because the results arrive on another thread. The condition is tested
// before the deadline, so one that already holds returns at once. A time-out gives false and does
// not fail the test by itself, so callers wrap the call in ASSERT_TRUE.
bool Eventually(const std::function<bool()>& done,
                std::chrono::seconds limit = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Connects the provider's link code to a real peer and counts the association responses it has
// handled. A test sets up a node, calls Establish and then waits on the count, since the set-up
// call returns long before the response comes.
class AssociationLinkTest : public ProviderLinkTest {
 protected:
  AssociationLinkTest() { SetupLinkCallbacks::Install(); }
  void SetUp() override {
    ASSERT_TRUE(RegisterLinkServer(KORVANE_ASN1_MODULE_PATH));
    LinkSeamsRecorder::OnGetCsta3Data() = [this](DWORD length, const unsigned char* data, DWORD s) {
      CSTAMsg unit;
      // The outer choice is tested before the inner one, because aCSE may be read only when the
      // unit holds an ACSE unit. Other units are dropped uncounted, so a systemStatus from the
      // node has no effect here.
      if (!codec::DecodeMessage(unit, data, length) || unit.choiceId != CSTAMsg::aCSECid ||
          unit.aCSE->choiceId != ACSE_apdu::aareCid) {
        return;
      }
      C3_OnACSE_AARE(*unit.aCSE->aare, s);
      // Counted after C3_OnACSE_AARE has returned. A test that sees responses_ == 1 can therefore
      // read the accepted flag, the stamp and the events that the handler left.
      ++responses_;
    };
  }
  // The callback captures this and writes responses_, so the dispatch thread has to be released
  // while the fixture still exists.
  void TearDown() override { ReleaseDispatchThread(); }

  // Node type 3, one node, establish mode 2: the set-up asks for the transport and returns.
  void Establish(sim::PbxNode& node) {
    // A false result from Start means success. The port is read afterwards, when the node has been
    // started.
    ASSERT_FALSE(node.Start());
    Establish(3, node.port());
  }
  void Establish(DWORD system, std::uint32_t port) {
    Core().XeltCfg.dwSystem = system;
    Core().XeltCfg.dwNumNodes = 1;
    Core().XeltCfg.node_id[0].dwIPAddress = 0x7F000001;
    Core().XeltCfg.node_id[0].dwIPPort = port;
    // The configuration above is complete before the thread exists, and the thread must be running
    // before the link is requested.
    ASSERT_TRUE(CreateDispatchThread());
    ASSERT_TRUE(WaitForDispatchThreadRunning(kWait));
    std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
    // False is the expected result and not an error: the link is not up when the call returns. The
    // lock is held for the call and released when Establish ends, before the test starts to wait.
    EXPECT_FALSE(Establish_CSTA_Link(0));
  }

  // The default settings do not accept the provider's direct login, so one derived from the first
  // default login is added. Tests that want a refusal for an unknown login use the defaults
  // unchanged.
  static sim::PbxNodeSettings AcceptingTheProvider() {
    sim::PbxNodeSettings settings = sim::DefaultPbxNodeSettings();
    settings.logins.push_back(sim::ProviderDirectLogin(settings.logins.at(0)));
    return settings;
  }

  std::atomic<int> responses_{0};
};

TEST_F(AssociationLinkTest, TheNodeAcceptsTheAmhostLoginAndTheSwitchIsAssociated) {
  sim::PbxNode node(AcceptingTheProvider());
  Establish(node);
  // Looks at the request as it arrived at the node, so the login is checked after encoding,
  // transport and decoding.
  const auto request = node.WaitForUnit(sim::Acse(sim::AcseKind::kAarq));
  ASSERT_TRUE(request.has_value());
  const Sender_authentication& sender =
      *request->unit->aCSE->aarq->calling_authentication_value->external->encoding->single_ASN1_type
           ->sender_authentication;
  // The length is given because the name contains NUL octets: 6 for AMHOST and 6 for the suffix
  // make 12. Without it the expected string would end after AMHOST.
  EXPECT_EQ(std::string(sender.authentication_name.View()), std::string("AMHOST\0TAPI\0", 12));
  ASSERT_TRUE(Eventually([this] { return responses_ == 1; }));
  EXPECT_EQ(LinkLayer().AssociationAccepted[0], 1u);
  EXPECT_EQ(LinkLayer().ASN1Connector[0].m_strApsStamp, "PBXSIM");
  EXPECT_EQ(LinkLayer().LinkEstablished[0],
            0u);  // up only with the systemStatus the receive path handles
}

TEST_F(AssociationLinkTest, ARefusedLoginWrites1032AndLeavesTheSwitchUnassociated) {
  sim::PbxNode node(AcceptingTheProvider());
  // The node knows this login, so the refusal comes from this setting alone and not from a wrong
  // name or password.
  node.RefuseLogins(true);
  Establish(node);
  ASSERT_TRUE(Eventually([this] { return responses_ == 1; }));
  EXPECT_EQ(LinkLayer().AssociationAccepted[0], 0u);
  const std::vector<std::string> events = EventLines();
  EXPECT_NE(std::find(events.begin(), events.end(), "1032 aCSE->aare->result = rejected_transient"),
            events.end());
  EXPECT_EQ(node.OpenLinks(), 1u);  // a refusal does not close the link
}

// The record of the failed link names where it goes and why: the node's refusal with its
// result and diagnostic, or a port where nothing listens.
TEST_F(AssociationLinkTest, TheFailedLinksRecordNamesTheNodeAndTheCause) {
  sim::PbxNode node(sim::DefaultPbxNodeSettings());  // provider logins off
  Establish(node);
  ASSERT_TRUE(Eventually([this] { return responses_ == 1; }));
  // The response must have been handled first, because the record quotes the result and diagnostic
  // of the refusal. The link is still down, so this call writes event 2004 for it.
  Reestablish_All_CSTA_Links();
  const std::string refused = "2004 : node 127.0.0.1 port " + std::to_string(node.port()) +
                              ", refused by the node: rejected_transient, authentication_failure";
  const std::vector<std::string> events = EventLines();
  EXPECT_NE(std::find(events.begin(), events.end(), refused), events.end());
}

TEST_F(AssociationLinkTest, APortWhereNothingListensIsAConnectionRefused) {
  const std::uint16_t port = korvane::testing::FreeLoopbackPort();
  Establish(3, port);
  // No response can come from this port, so the test waits for the connector to record a cause
  // instead of waiting for responses_.
  ASSERT_TRUE(Eventually([] { return !LinkLayer().ASN1Connector[0].Failure().Cause().empty(); }));
  Reestablish_All_CSTA_Links();
  const std::vector<std::string> events = EventLines();
  EXPECT_NE(
      std::find(events.begin(), events.end(),
                "2004 : node 127.0.0.1 port " + std::to_string(port) + ", connection refused"),
      events.end());
}

TEST_F(AssociationLinkTest, ThroughTheDispatcherTheTapiHostLoginIsAccepted) {
  sim::PbxNode node(sim::DefaultPbxNodeSettings());
  ASSERT_FALSE(node.Start());
  const std::uint16_t listenerPort = korvane::testing::FreeLoopbackPort();
  {
    // The inner block ends the database object's life before the service is registered and
    // started, so the settings are in place when its process runs.
    testing::DispatcherDatabase database(testing::DispatcherProcessAddress());
    database.SetSetting("iSystem", std::int64_t{5});
    database.SetSetting("iLineUsage", std::int64_t{9});
    database.SetSetting("iCSTAReestablishPeriod", std::int64_t{1});
    // The dispatcher stands in the middle: it reaches the node at node.port() and is itself
    // reached at listenerPort, the port Establish gets below.
    database.AddNode(11, "Alpha", "127.0.0.1", node.port(), listenerPort, true);
    database.AddTspAddress(testing::Ipv4(127, 0, 0, 1));
  }
  const std::filesystem::path output = testing::CurrentTestRoot() / "qvrservice.out";
  // Registration is a separate run of the same program that must end with exit code 0 before the
  // service itself is started.
  ASSERT_EQ(testing::RunChild({KORVANE_QVRSERVICE, "-RegServer"}, output), 0)
      << testing::ReadWholeFile(output);
  testing::ChildProcess dispatcher({KORVANE_QVRSERVICE}, output);
  // The provider connects as soon as Establish runs, so the dispatcher must already be listening;
  // otherwise the connection would be refused.
  ASSERT_TRUE(testing::WaitForText(output, "Create Listen-Port OK"))
      << testing::ReadWholeFile(output);

  Establish(5, listenerPort);
  // The request and the response both pass through a second process, so the limit is ten seconds
  // instead of the usual five.
  ASSERT_TRUE(Eventually([this] { return responses_ == 1; }, std::chrono::seconds(10)))
      << testing::ReadWholeFile(output);
  EXPECT_EQ(LinkLayer().AssociationAccepted[0], 1u);
  EXPECT_EQ(LinkLayer().ASN1Connector[0].m_strApsStamp, "PBXSIM");  // the node's, passed on
  // Ends the provider's side before the dispatcher is told to stop. TearDown calls this once more,
  // so a second call must do no harm.
  ReleaseDispatchThread();
  ASSERT_TRUE(dispatcher.Signal(SIGTERM));
  // Exit code 0 shows that the dispatcher handled SIGTERM and shut down in order; a process killed
  // by the signal would not have exited with 0.
  EXPECT_EQ(dispatcher.Wait(), 0);
}

}  // namespace
}  // namespace korvane::provider
