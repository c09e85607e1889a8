// The simulated PBX node as the peer of a real link object: the dispatcher's link client
// creates the link server's object by class id from the build tree and connects over
// loopback; every unit travels through both frame rules and the codec.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "korvane/codec_testing/hex.h"
#include "korvane/dispatcher/cb3_asn1_connector.h"
#include "korvane/gen/operations.h"
#include "korvane/link_testing/link_object_test.h"
#include "korvane/pbx_node_sim/pbx_node.h"
#include "korvane/pbx_node_sim/units.h"

namespace korvane::pbx_node_sim {
namespace {

using namespace CSTA3V6;
using korvane::testing::ToHex;

// The node object's side of the link client: what arrived, and on which thread.
class RecordingNodeObject final : public dispatcher::INodeLinkEvents {
 public:
  void OnNodeConnected() override { Note(); }
  void OnNodeLinkLost() override {
    Note();
    ++linksLost;
  }
  void OnNodeData(std::uint32_t length, const std::uint8_t* data) override {
    Note();
    messages.emplace_back(data, data + length);
    if (onData) onData();
  }
  void Note() { threads.push_back(std::this_thread::get_id()); }

  std::vector<Octets> messages;
  int linksLost = 0;
  std::vector<std::thread::id> threads;
  std::function<void()> onData;
};

// A connector that keeps the raw frames the link object reports sending.
class RawRecordingConnector final : public dispatcher::CCB3_ASN1Connector {
 public:
  std::vector<Octets> rawSent;

 protected:
  void OnRawTxBuffer(const std::uint8_t* data, std::int32_t length) override {
    rawSent.emplace_back(data, data + length);
  }
};

bool Contains(const Octets& octets, const std::string& hex) {
  return ToHex(octets).find(hex) != std::string::npos;
}

class PbxNodeLinkTest : public testing::LinkObjectTest {
 protected:
  void SetUp() override {
    LinkObjectTest::SetUp();
    ReleaseObject();  // the fixture's own object: the link client makes its own
    ASSERT_FALSE(node_.Start());
    Connect();
  }
  void TearDown() override {
    connector_.reset();
    LinkObjectTest::TearDown();
  }

  void Connect() {
    connector_->SetNode(&nodeObject_);
    ASSERT_TRUE(connector_->CreateConnection());
    ASSERT_EQ(connector_->put_CstaPhase(3), platform::S_OK);
    ASSERT_EQ(connector_->GetConnection()->put_RawDataEvent(1), platform::S_OK);
    ASSERT_EQ(connector_->ReqTcpConnection(node_.port(), "127.0.0.1"), platform::S_OK);
    ASSERT_TRUE(RunUntil([&] { return connector_->IsConnected(); }));
  }

  bool SendUnit(const CSTAMsg& unit) {
    Octets octets = EncodeUnit(unit);
    return connector_->SendData(static_cast<std::uint32_t>(octets.size()), octets.data(), 0);
  }
  // The node's next unit that matches, while this thread's loop runs: the link object
  // paces its sends on it.
  std::optional<ReceivedUnit> RunUntilUnit(const UnitMatch& match) {
    std::optional<ReceivedUnit> unit;
    RunUntil([&] {
      return (unit = node_.WaitForUnit(match, std::chrono::milliseconds(0))) != std::nullopt;
    });
    return unit;
  }
  bool RunUntilMessages(std::size_t count) {
    return RunUntil([&] { return nodeObject_.messages.size() >= count; });
  }
  std::unique_ptr<CSTAMsg> Message(std::size_t index) {
    return DecodeUnit(nodeObject_.messages.at(index));
  }

  const CstaLogin login_ = DefaultPbxNodeSettings().logins.front();
  PbxNode node_{DefaultPbxNodeSettings()};
  RecordingNodeObject nodeObject_;
  std::unique_ptr<RawRecordingConnector> connector_ = std::make_unique<RawRecordingConnector>();
};

TEST_F(PbxNodeLinkTest, AssociatesAnswersHeartbeatsAndReleases) {
  ASSERT_TRUE(SendUnit(MakeAarq(login_.user, login_.password)));
  ASSERT_TRUE(RunUntilMessages(2));
  EXPECT_TRUE(Contains(nodeObject_.messages[0], "A2 03 02 01 00")) << "accepted";
  EXPECT_TRUE(Contains(nodeObject_.messages[0], "04 06 50 42 58 53 49 4D")) << "aps-stamp PBXSIM";

  // The node's first systemStatus follows at once; the answer reaches the node.
  std::unique_ptr<CSTAMsg> first = Message(1);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->choiceId, CSTAMsg::rOSECid);
  ASSERT_EQ(first->rOSE->choiceId, ROSEapdus::roiv_apduCid);
  EXPECT_EQ(first->rOSE->roiv_apdu->operation_value, CSTA3V6::kSystemStatus);
  std::int32_t firstId = first->rOSE->roiv_apdu->invokeID;
  ASSERT_TRUE(SendUnit(MakeSystemStatusResult(firstId)));
  auto answer = RunUntilUnit(Result(CSTA3V6::kSystemStatus));
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->link, 1);

  ASSERT_TRUE(SendUnit(MakeSystemStatusInvoke(9)));
  ASSERT_TRUE(RunUntilMessages(3));
  EXPECT_EQ(ToHex(nodeObject_.messages[2]), ToHex(EncodeUnit(MakeSystemStatusResult(9))));

  ASSERT_TRUE(SendUnit(MakeRlrq()));
  ASSERT_TRUE(RunUntilMessages(4));
  EXPECT_EQ(ToHex(nodeObject_.messages[3]), "63 03 80 01 00");

  for (std::thread::id thread : nodeObject_.threads) EXPECT_EQ(thread, std::this_thread::get_id());
  EXPECT_EQ(nodeObject_.linksLost, 0);
}

struct LoginCase {
  const char* name;
  bool providerForm;  // the AARQ presents the provider's direct-link form
  bool wrongPassword;
  bool acceptProviderForm;  // the node is told to accept that form too
  bool refuseLogins;
  bool accepted;
};

class PbxNodeLoginTest : public PbxNodeLinkTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(PbxNodeLoginTest, AcceptsOnlyTheLoginsItWasGiven) {
  const LoginCase& c = GetParam();
  if (c.acceptProviderForm) node_.SetLogins({login_, ProviderDirectLogin(login_)});
  node_.RefuseLogins(c.refuseLogins);
  CstaLogin presented = c.providerForm ? ProviderDirectLogin(login_) : login_;
  if (c.wrongPassword) presented.password += "0";
  ASSERT_TRUE(SendUnit(MakeAarq(presented.user, presented.password)));
  ASSERT_TRUE(RunUntilMessages(1));
  const Octets& aare = nodeObject_.messages[0];
  if (c.accepted) {
    EXPECT_TRUE(Contains(aare, "A2 03 02 01 00"));
    ASSERT_TRUE(RunUntilMessages(2)) << "the first systemStatus";
    EXPECT_EQ(nodeObject_.linksLost, 0);
  } else {
    EXPECT_TRUE(Contains(aare, "A2 03 02 01 02")) << "rejected-transient";
    EXPECT_TRUE(Contains(aare, "A3 05 A1 03 02 01 0D")) << "authentication-failure";
    EXPECT_FALSE(Contains(aare, "50 42 58 53 49 4D")) << "no aps-stamp for a refusal";
    // The link stays for another try.
    ASSERT_TRUE(SendUnit(MakeAarq(login_.user, login_.password)));
    ASSERT_TRUE(RunUntilMessages(2));
    EXPECT_EQ(Contains(nodeObject_.messages[1], "A2 03 02 01 00"), !c.refuseLogins);
    EXPECT_EQ(nodeObject_.linksLost, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Logins, PbxNodeLoginTest,
    ::testing::Values(LoginCase{"Default", false, false, false, false, true},
                      LoginCase{"WrongPassword", false, true, false, false, false},
                      LoginCase{"RefusingEveryLogin", false, false, false, true, false},
                      LoginCase{"ProviderFormNotGiven", true, false, false, false, false},
                      LoginCase{"ProviderFormGiven", true, false, true, false, true},
                      LoginCase{"DispatcherFormBesideIt", false, false, true, false, true},
                      LoginCase{"ProviderFormWrongPassword", true, true, true, false, false}),
    [](const ::testing::TestParamInfo<LoginCase>& info) { return std::string(info.param.name); });

// The link server writes 26 AD FF (byte 2 = 255, byte 1 = 0x80 | 45); only the additive
// reading rule gets 300 back from it.
TEST_F(PbxNodeLinkTest, LongUnitArrivesWhole) {
  Octets unit(300);
  for (std::size_t i = 0; i < unit.size(); ++i) unit[i] = static_cast<std::uint8_t>(i * 7);
  ASSERT_TRUE(connector_->SendData(300, unit.data(), 0));
  auto received = RunUntilUnit(Undecodable());
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(received->octets, unit);
  ASSERT_TRUE(RunUntil([&] { return !connector_->rawSent.empty(); }));
  EXPECT_EQ(ToHex(connector_->rawSent[0].data(), 3), "26 AD FF");
}

TEST_F(PbxNodeLinkTest, AnswersHeartbeatsWithAnErrorOrNotAtAllWhenTold) {
  node_.AnswerHeartbeatWithError(true);
  ASSERT_TRUE(SendUnit(MakeSystemStatusInvoke(3)));
  ASSERT_TRUE(RunUntilMessages(1));
  EXPECT_EQ(ToHex(nodeObject_.messages[0]), ToHex(EncodeUnit(MakeGenericError(3))));

  node_.AnswerHeartbeatWithError(false);
  node_.SetSilent(true);
  ASSERT_TRUE(SendUnit(MakeSystemStatusInvoke(4)));
  ASSERT_TRUE(RunUntilUnit(Invoke(CSTA3V6::kSystemStatus)).has_value());  // unit 3
  ASSERT_TRUE(RunUntilUnit(Invoke(CSTA3V6::kSystemStatus)).has_value());  // unit 4
  node_.SetSilent(false);
  ASSERT_TRUE(SendUnit(MakeSystemStatusInvoke(5)));
  ASSERT_TRUE(RunUntilMessages(2));
  // Whatever the node answered to 4 would have arrived before the answer to 5.
  EXPECT_EQ(ToHex(nodeObject_.messages[1]), ToHex(EncodeUnit(MakeSystemStatusResult(5))));
}

TEST_F(PbxNodeLinkTest, SendsWhatItIsToldAndEndsTheLinkOnAbortOrWhenDropped) {
  ASSERT_TRUE(node_.Send(MakeSystemStatusInvoke(77)));
  ASSERT_TRUE(RunUntilMessages(1));
  EXPECT_EQ(ToHex(nodeObject_.messages[0]), ToHex(EncodeUnit(MakeSystemStatusInvoke(77))));

  ASSERT_TRUE(SendUnit(MakeAbort(0)));
  ASSERT_TRUE(RunUntil([&] { return nodeObject_.linksLost == 1; }));
  EXPECT_TRUE(node_.WaitForOpenLinks(0));
  EXPECT_FALSE(node_.Send(MakeSystemStatusInvoke(78))) << "no link open";

  Connect();
  ASSERT_TRUE(node_.WaitForLinks(2));
  node_.DropLinks();
  ASSERT_TRUE(RunUntil([&] { return nodeObject_.linksLost == 2; }));
  EXPECT_EQ(node_.OpenLinks(), 0u);
}

// The node object lets the link object go, or the link client is destroyed, inside the
// Receive event that delivered the AARE.
TEST_F(PbxNodeLinkTest, ReleasingOrDestroyingTheClientInsideReceiveIsSafe) {
  nodeObject_.onData = [&] { connector_->ReleaseConnection(); };
  ASSERT_TRUE(SendUnit(MakeAarq(login_.user, login_.password)));
  ASSERT_TRUE(RunUntilMessages(1));
  EXPECT_FALSE(connector_->HasConnection());
  EXPECT_TRUE(node_.WaitForOpenLinks(0)) << "the object closed its link when it went";

  nodeObject_.messages.clear();
  connector_ = std::make_unique<RawRecordingConnector>();
  Connect();
  nodeObject_.onData = [&] { connector_.reset(); };
  ASSERT_TRUE(node_.Send(MakeSystemStatusInvoke(1)));
  ASSERT_TRUE(RunUntilMessages(1));
  EXPECT_EQ(connector_, nullptr);
  loop().RunFor(std::chrono::milliseconds(20));
  EXPECT_TRUE(node_.WaitForOpenLinks(0));
}

}  // namespace
}  // namespace korvane::pbx_node_sim
