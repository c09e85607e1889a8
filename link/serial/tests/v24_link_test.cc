// The V.24 link over a pseudo-terminal: the test plays the PBX on the master side, byte
// by byte, and the link's notices are recorded.
#include "v24_link.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "korvane/link/asn1_errors.h"
#include "korvane/platform/clock.h"
#include "korvane/platform/locations.h"
#include "korvane/platform/unknown.h"
#include "link_sink_recorder.h"
#include "pty_pair.h"
#include "serial_port_table.h"
#include "v24_thread.h"

namespace korvane::link {
namespace {

using korvane::testing::Bytes;
using korvane::testing::LinkSinkRecorder;
using korvane::testing::PtyPair;
using ::testing::ElementsAre;

const Bytes kEmptyBlock = {0x10, 0x02, 0x10, 0x03, 0x13};
const Bytes kAck0 = {0x10, 0x30};
const Bytes kAck1 = {0x10, 0x31};
const Bytes kNak = {0x15};

class V24Link : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.ok());
    ASSERT_EQ(RegisterSerialPort("COM3", pty.path()), 0);
    link = platform::ComPtr<ICstaV24Link>::Attach(new CCstaV24Link());
    ASSERT_EQ(link->SetSink(&sink, nullptr), S_OK);
  }
  void TearDown() override {
    if (link) link->Close();
  }

  HRESULT Open(std::uint32_t ackTimeout = 2000, long retries = 4) {
    return link->Open("COM3", 9600, ackTimeout, retries);
  }
  // Opens the link and answers its reset.
  void Establish(std::uint32_t ackTimeout = 2000, long retries = 4) {
    ASSERT_EQ(Open(ackTimeout, retries), S_OK);
    ASSERT_EQ(pty.Read(5), kEmptyBlock);
    pty.Write(kAck0);
    ASSERT_TRUE(sink.WaitFor(1));
  }
  HRESULT Send(const Bytes& data) {
    return link->Send(data.data(), static_cast<long>(data.size()));
  }

  PtyPair pty;
  LinkSinkRecorder sink;
  platform::ComPtr<ICstaV24Link> link;
};

TEST_F(V24Link, OpensWithTheEmptyBlockAndAlternatesAcknowledgements) {
  ASSERT_EQ(Open(), S_OK);
  EXPECT_EQ(pty.Read(5), kEmptyBlock);
  EXPECT_EQ(Send({1}), E_ASN1_BUSY);  // not established yet
  pty.Write(kAck0);
  ASSERT_TRUE(sink.WaitFor(1));

  ASSERT_EQ(Send({0x41, 0x10, 0x42}), S_OK);
  EXPECT_EQ(pty.Read(9), (Bytes{0x10, 0x02, 0x41, 0x10, 0x10, 0x42, 0x10, 0x03, 0xB6}));
  EXPECT_EQ(Send({1}), E_ASN1_BUSY);  // the slot stays taken until the acknowledgement
  pty.Write(kAck1);
  ASSERT_TRUE(sink.WaitFor(2));
  ASSERT_EQ(Send({'a', 'b', 'c'}), S_OK);
  EXPECT_EQ(pty.Read(8), (Bytes{0x10, 0x02, 0x61, 0x62, 0x63, 0x10, 0x03, 0x39}));
  pty.Write(kAck0);
  ASSERT_TRUE(sink.WaitFor(3));
  EXPECT_THAT(sink.Texts(), ElementsAre("Connect", "SendComplete", "SendComplete"));
}

TEST_F(V24Link, DeliversBlocksAndAnswersThem) {
  Establish();
  pty.Write({0x10, 0x02, 0x10, 0x10, 0x10, 0x03, 0x33});
  ASSERT_TRUE(sink.WaitFor(2));
  EXPECT_EQ(pty.Read(2), kAck0);
  pty.Write({0x10, 0x02, 0x61, 0x10, 0x03, 0x00});  // wrong sum
  EXPECT_EQ(pty.Read(1), kNak);
  pty.Write({0x10, 0x05});
  EXPECT_EQ(pty.Read(1), kNak);
  pty.Write({0x10, 0x02, 0x61, 0x10, 0x03, 0x74});
  ASSERT_TRUE(sink.WaitFor(3));
  EXPECT_EQ(pty.Read(2), kAck1);
  EXPECT_THAT(sink.Texts(), ElementsAre("Connect", "Receive(10)", "Receive(61)"));
}

TEST_F(V24Link, ABlockReceivedWhileOwnBlockWaitsIsDelivered) {
  Establish();
  ASSERT_EQ(Send({'x'}), S_OK);
  pty.Read(6);
  pty.Write({0x10, 0x02, 0x61, 0x10, 0x03, 0x74});
  ASSERT_TRUE(sink.WaitFor(2));
  EXPECT_EQ(pty.Read(2), kAck0);
  EXPECT_EQ(Send({'y'}), E_ASN1_BUSY);
  pty.Write(kAck1);
  ASSERT_TRUE(sink.WaitFor(3));
  EXPECT_THAT(sink.Texts(), ElementsAre("Connect", "Receive(61)", "SendComplete"));
}

TEST_F(V24Link, ConstantNakWritesTheBlockFiveTimesThenGivesUp) {
  Establish(2000, 4);
  const Bytes block = {0x10, 0x02, 0x61, 0x10, 0x03, 0x74};
  ASSERT_EQ(Send({'a'}), S_OK);
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(pty.Read(6), block) << "write " << i + 1;
    pty.Write(kNak);
  }
  ASSERT_TRUE(sink.WaitFor(2));
  EXPECT_TRUE(pty.Read(1, 200).empty());
  EXPECT_THAT(sink.Texts(), ElementsAre("Connect", "Error(80041015)"));
  // The link stays up; the next block expects the same acknowledgement.
  ASSERT_EQ(Send({'a'}), S_OK);
  EXPECT_EQ(pty.Read(6), block);
  pty.Write(kAck1);
  ASSERT_TRUE(sink.WaitFor(3));
}

TEST_F(V24Link, RetryLimitZeroGivesUpAtTheFirstNak) {
  Establish(2000, 0);
  ASSERT_EQ(Send({'a'}), S_OK);
  pty.Read(6);
  pty.Write(kNak);
  ASSERT_TRUE(sink.WaitFor(2));
  EXPECT_THAT(sink.Texts(), ElementsAre("Connect", "Error(80041015)"));
}

TEST_F(V24Link, MissingAcknowledgementIsAskedForWithEnq) {
  Establish(100, 2);
  ASSERT_EQ(Send({'a'}), S_OK);
  pty.Read(6);
  EXPECT_EQ(pty.Read(2), (Bytes{0x10, 0x05}));
  pty.Write(kAck1);
  ASSERT_TRUE(sink.WaitFor(2));
  // Silence: ENQ twice, then the block is given up.
  ASSERT_EQ(Send({'a'}), S_OK);
  pty.Read(6);
  EXPECT_EQ(pty.Read(4), (Bytes{0x10, 0x05, 0x10, 0x05}));
  ASSERT_TRUE(sink.WaitFor(3));
  EXPECT_THAT(sink.Texts(), ElementsAre("Connect", "SendComplete", "Error(80041015)"));
}

TEST_F(V24Link, UnacknowledgedResetDisconnectsWithIoDeviceError) {
  ASSERT_EQ(Open(100), S_OK);
  ASSERT_TRUE(sink.WaitFor(1));
  EXPECT_THAT(sink.Texts(), ElementsAre("Disconnect(1117)"));
  EXPECT_EQ(Send({1}), E_ASN1_BUSY);
}

TEST_F(V24Link, ThePeersEmptyBlockEstablishesTheLink) {
  ASSERT_EQ(Open(), S_OK);
  pty.Read(5);
  pty.Write(kEmptyBlock);
  ASSERT_TRUE(sink.WaitFor(1));
  EXPECT_EQ(pty.Read(2), kAck0);
  // The next own block expects '0'.
  ASSERT_EQ(Send({'a'}), S_OK);
  pty.Read(6);
  pty.Write(kAck0);
  ASSERT_TRUE(sink.WaitFor(2));
  EXPECT_THAT(sink.Texts(), ElementsAre("Connect", "SendComplete"));
}

// The link's clock is a fake one: the grace for the answer to a crossed reset passes only
// when the test says so.
class V24LinkOnFakeClock : public V24Link {
 protected:
  platform::FakeClock clock;
  platform::ScopedClockForTest useClock{clock};
};

// A node that answers the reset with its own empty block and then '0'. The first block
// waits for that '0' (here it comes only after the block was handed over), and the node's
// '1' acknowledges it.
TEST_F(V24LinkOnFakeClock, ANodeAnsweringWithItsEmptyBlockAndZeroAcknowledgesWithOne) {
  ASSERT_EQ(Open(), S_OK);
  ASSERT_EQ(pty.Read(5), kEmptyBlock);
  pty.Write(kEmptyBlock);
  ASSERT_TRUE(sink.WaitFor(1));
  EXPECT_EQ(pty.Read(2), kAck0);
  ASSERT_EQ(Send({'a'}), S_OK);
  EXPECT_TRUE(pty.Read(1, 50).empty()) << "no block before the reset is answered";
  pty.Write(kAck0);
  EXPECT_EQ(pty.Read(6), (Bytes{0x10, 0x02, 0x61, 0x10, 0x03, 0x74}));
  pty.Write(kAck1);
  ASSERT_TRUE(sink.WaitFor(2));
  ASSERT_EQ(Send({'b'}), S_OK);
  pty.Read(6);
  pty.Write(kAck0);
  ASSERT_TRUE(sink.WaitFor(3));
  EXPECT_THAT(sink.Texts(), ElementsAre("Connect", "SendComplete", "SendComplete"));
}

// A node that answers the reset with its own empty block alone: once the grace has passed
// without a '0', the first block goes out and the node's '0' acknowledges it.
TEST_F(V24LinkOnFakeClock, ANodeAnsweringWithItsEmptyBlockAloneAcknowledgesWithZero) {
  ASSERT_EQ(Open(), S_OK);
  ASSERT_EQ(pty.Read(5), kEmptyBlock);
  pty.Write(kEmptyBlock);
  ASSERT_TRUE(sink.WaitFor(1));
  EXPECT_EQ(pty.Read(2), kAck0);
  ASSERT_EQ(Send({'a'}), S_OK);
  const Bytes lineNoise = {0xFF};  // makes the port read, and so run a transmit step
  clock.Advance(std::chrono::milliseconds(CBscComm::kResetGraceMs - 1));
  pty.Write(lineNoise);
  EXPECT_TRUE(pty.Read(1, 50).empty()) << "the grace has not passed";
  clock.Advance(std::chrono::milliseconds(1));
  pty.Write(lineNoise);
  EXPECT_EQ(pty.Read(6), (Bytes{0x10, 0x02, 0x61, 0x10, 0x03, 0x74}));
  pty.Write(kAck0);
  ASSERT_TRUE(sink.WaitFor(2));
  ASSERT_EQ(Send({'b'}), S_OK);
  EXPECT_EQ(pty.Read(6), (Bytes{0x10, 0x02, 0x62, 0x10, 0x03, 0x75}));
  pty.Write(kAck1);
  ASSERT_TRUE(sink.WaitFor(3));
  EXPECT_THAT(sink.Texts(), ElementsAre("Connect", "SendComplete", "SendComplete"));
}

TEST_F(V24Link, OversizedBlockIsAnsweredWithNakAndReported) {
  Establish();
  Bytes block = {0x10, 0x02};
  block.insert(block.end(), 40000, 0x41);
  block.insert(block.end(), {0x10, 0x03, 0x00});
  pty.Write(block);
  ASSERT_TRUE(sink.WaitFor(2));
  EXPECT_EQ(pty.Read(1), kNak);
  EXPECT_THAT(sink.Texts(), ElementsAre("Connect", "Error(8004101A)"));
}

TEST_F(V24Link, ALineThatHangsUpDisconnectsOnce) {
  Establish();
  pty.ReleaseSlave();
  pty.CloseMaster();
  ASSERT_TRUE(sink.WaitFor(2));
  EXPECT_FALSE(sink.WaitFor(3, 300));
  EXPECT_THAT(sink.Texts(), ElementsAre("Connect", "Disconnect(1117)"));
  EXPECT_EQ(Send({1}), E_ASN1_BUSY);
}

TEST_F(V24Link, OpenFailuresLeaveTheLinkClosedAndReusable) {
  EXPECT_EQ(link->Open("LPT1", 9600, 2000, 4), 2);
  EXPECT_EQ(link->Open("COM9", 9600, 2000, 4), 2);
  EXPECT_EQ(link->Open("/dev/ttyS0", 9600, 2000, 4), 2);
  EXPECT_EQ(link->Open("COM3", 12345, 2000, 4), 87);
  // A table entry that is no terminal is refused.
  std::string file = (platform::RootDirectory() / "not-a-tty").string();
  std::ofstream(file) << "x";
  ASSERT_EQ(RegisterSerialPort("COM4", file), 0);
  EXPECT_EQ(link->Open("COM4", 9600, 2000, 4), 1);
  EXPECT_EQ(RegisterSerialPort("COM4", "relative/path"), 87);
  EXPECT_EQ(Send({1}), E_ASN1_NOT_CONNECTED);
  Establish();
  EXPECT_EQ(Open(), E_ASN1_LINK_OPENING);
  EXPECT_EQ(link->SetSink(&sink, nullptr), E_ASN1_ALREADY_OPEN);
  link->Close();
  link->Close();
  EXPECT_EQ(Send({1}), E_ASN1_NOT_CONNECTED);
}

TEST(SerialPortTable, MapsComNamesToDevices) {
  std::string path;
  ASSERT_EQ(ResolveSerialPort("COM1", &path), 0);
  EXPECT_EQ(path, "/dev/ttyS0");
  ASSERT_EQ(ResolveSerialPort("com8", &path), 0);
  EXPECT_EQ(path, "/dev/ttyS7");
  for (const char* name : {"COM0", "COM9", "COM10", "COM", "", "/dev/ttyS0", "../COM1"}) {
    EXPECT_EQ(ResolveSerialPort(name, &path), 2) << name;
  }
  ASSERT_EQ(RegisterSerialPort("Com2", "/dev/pts/77"), 0);
  ASSERT_EQ(ResolveSerialPort("COM2", &path), 0);
  EXPECT_EQ(path, "/dev/pts/77");
}

}  // namespace
}  // namespace korvane::link
