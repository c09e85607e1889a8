// The link object as its callers see it, on a V.24 line: created by class id from its
// shared library, opened on a pseudo-terminal through the serial port table, with a peer
// process running the block protocol on the other side.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "korvane/link/asn1_connection.h"
#include "korvane/link_testing/link_object_test.h"
#include "korvane/platform/event_loop.h"
#include "pty_pair.h"
#include "serial_port_table.h"

extern char** environ;

namespace korvane::link {
namespace {

using korvane::testing::Bytes;
using korvane::testing::PtyPair;

class V24Object : public korvane::testing::LinkObjectTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.ok());
    ASSERT_EQ(RegisterSerialPort("COM5", pty_.path()), 0);
    LinkObjectTest::SetUp();
  }
  void TearDown() override {
    ReleaseObject();
    StopPeer();
    LinkObjectTest::TearDown();
  }

  // resetAnswer: how the peer answers the link server's empty block ("zero", "empty",
  // "empty-zero"; see v24_peer.cc).
  void StartPeer(std::string resetAnswer = "zero") {
    std::string fd = std::to_string(pty_.master());
    char* argv[] = {const_cast<char*>(KORVANE_V24_PEER_PATH), fd.data(), resetAnswer.data(),
                    nullptr};
    ASSERT_EQ(::posix_spawn(&peer_, KORVANE_V24_PEER_PATH, nullptr, nullptr, argv, environ), 0);
  }
  void StopPeer() {
    if (peer_ <= 0) return;
    ::kill(peer_, SIGTERM);
    int status = 0;
    ::waitpid(peer_, &status, 0);
    peer_ = 0;
  }
  Bytes ReceivedData(std::size_t index) const { return sink_.Events().at(index).data; }

  PtyPair pty_;
  pid_t peer_ = 0;
};

TEST_F(V24Object, CarriesCstaUnitsBothWaysAndSurvivesASilentPeer) {
  StartPeer();
  ASSERT_EQ(link_->put_EventSink(&sink_), S_OK);
  ASSERT_EQ(link_->put_V24AckTimeout(200), S_OK);
  ASSERT_EQ(link_->put_V24NackCounter(2), S_OK);
  ASSERT_EQ(link_->put_OutputQueueSize(-1), S_OK);
  platform::UniqueBstr port(platform::BstrFromAnsi("COM5"));
  ASSERT_EQ(link_->ReqV24Connection(port.get(), 19200), S_OK);
  ASSERT_TRUE(RunUntilEvents(1));
  short phase = 0;
  link_->get_CstaPhase(&phase);
  EXPECT_EQ(phase, 3);

  // An invoke goes out and the peer's unit comes back.
  const Bytes invoke = {0xA1, 0x0B, 0x02, 0x01, 0x01, 0x02, 0x01,
                        0x33, 0x30, 0x03, 0x0A, 0x01, 0x02};
  ASSERT_EQ(Send(invoke, 1), S_OK);
  ASSERT_TRUE(RunUntilEvents(3));
  EXPECT_THAT(sink_.Texts(), ::testing::ElementsAre("Connect", "Send(0,1)", "Receive(13)"));
  EXPECT_EQ(ReceivedData(2), invoke);

  // The peer falls silent: the unit is given up after the retries, the link stays open.
  ASSERT_EQ(Send({0xEE, 0x00}, 2), S_OK);
  ASSERT_TRUE(RunUntilEvents(4));
  EXPECT_EQ(sink_.Texts().back(), "Send(80041015,2)");

  // Back again (it restarts the line): units flow as before.
  // Units sent meanwhile are given up like the one before; once the peer is back they go
  // out and their echo comes back.
  bool delivered = false;
  for (std::uint32_t id = 3; id < 12 && !delivered; ++id) {
    ASSERT_EQ(Send(invoke, id), S_OK);
    std::string ok = "Send(0," + std::to_string(id) + ")";
    std::string aborted = "Send(80041015," + std::to_string(id) + ")";
    auto seen = [&](const std::string& text) {
      auto texts = sink_.Texts();
      return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    ASSERT_TRUE(RunUntil([&] { return seen(ok) || seen(aborted); }));
    delivered = seen(ok);
  }
  ASSERT_TRUE(delivered) << ::testing::PrintToString(sink_.Texts());
  ASSERT_TRUE(RunUntil([&] { return sink_.Texts().back() == "Receive(13)"; }));
  EXPECT_EQ(ReceivedData(sink_.Count() - 1), invoke);
  for (const std::string& text : sink_.Texts())
    EXPECT_EQ(text.rfind("Disconnect", 0), std::string::npos);

  EXPECT_EQ(link_->CloseConnection(), S_OK);
  link_->get_CstaPhase(&phase);
  EXPECT_EQ(phase, -1);
}

// Nodes answer the link server's empty block in different ways: with DLE '0', with an
// empty block of their own alone, or with their own empty block followed by DLE '0'. Units
// flow both ways with each, the first one included.
class V24ObjectResetAnswer : public V24Object, public ::testing::WithParamInterface<const char*> {};

TEST_P(V24ObjectResetAnswer, UnitsFlowFromTheFirstOne) {
  StartPeer(GetParam());
  ASSERT_EQ(link_->put_EventSink(&sink_), S_OK);
  ASSERT_EQ(link_->put_V24AckTimeout(1000), S_OK);
  ASSERT_EQ(link_->put_V24NackCounter(0), S_OK);  // a wrong alternation gives up at once
  platform::UniqueBstr port(platform::BstrFromAnsi("COM5"));
  ASSERT_EQ(link_->ReqV24Connection(port.get(), 19200), S_OK);
  ASSERT_TRUE(RunUntilEvents(1));
  const Bytes invoke = {0xA1, 0x0B, 0x02, 0x01, 0x01, 0x02, 0x01,
                        0x33, 0x30, 0x03, 0x0A, 0x01, 0x02};
  for (std::uint32_t id = 1; id <= 3; ++id) {
    ASSERT_EQ(Send(invoke, id), S_OK);
    ASSERT_TRUE(RunUntilEvents(1 + 2 * id)) << ::testing::PrintToString(sink_.Texts());
  }
  EXPECT_THAT(sink_.Texts(),
              ::testing::ElementsAre("Connect", "Send(0,1)", "Receive(13)", "Send(0,2)",
                                     "Receive(13)", "Send(0,3)", "Receive(13)"));
}

INSTANTIATE_TEST_SUITE_P(Nodes, V24ObjectResetAnswer,
                         ::testing::Values("zero", "empty", "empty-zero"), [](const auto& info) {
                           std::string name;
                           for (const char* c = info.param; *c != 0; ++c)
                             if (*c != '-') name += *c;
                           return name;
                         });

TEST_F(V24Object, PhaseTwoLinkIsUpOnlyOnceTheStartFrameIsAcknowledged) {
  ASSERT_EQ(link_->put_EventSink(&sink_), S_OK);
  ASSERT_EQ(link_->put_CstaPhase(2), S_OK);
  platform::UniqueBstr port(platform::BstrFromAnsi("COM5"));
  ASSERT_EQ(link_->ReqV24Connection(port.get(), 9600), S_OK);
  EXPECT_EQ(pty_.Read(5), (Bytes{0x10, 0x02, 0x10, 0x03, 0x13}));
  pty_.Write({0x10, 0x30});
  // The start frame 20 02 00 as a block; the link is not up for the client yet.
  EXPECT_EQ(pty_.Read(8), (Bytes{0x10, 0x02, 0x20, 0x02, 0x00, 0x10, 0x03, 0x35}));
  loop().RunFor(std::chrono::milliseconds(20));
  EXPECT_EQ(Send({0xA1}, 1), E_ASN1_NOT_CONNECTED);
  pty_.Write({0x10, 0x31});
  ASSERT_TRUE(RunUntilEvents(1));
  EXPECT_THAT(sink_.Texts(), ::testing::ElementsAre("Connect"));
}

TEST_F(V24Object, PortNamesOutsideTheTableAreRefused) {
  ASSERT_EQ(link_->put_EventSink(&sink_), S_OK);
  platform::UniqueBstr port(platform::BstrFromAnsi("/dev/ptmx"));
  EXPECT_EQ(link_->ReqV24Connection(port.get(), 9600), 2);
  short phase = 0;
  link_->get_CstaPhase(&phase);
  EXPECT_EQ(phase, -1);
}

}  // namespace
}  // namespace korvane::link
