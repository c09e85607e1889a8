// The block protocol alone: framing, the sum check and the retry limit, with a fake port
// that records writes and a timer the test expires.
#include "bsc_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "korvane/testing/case_name.h"

namespace korvane::link {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ::testing::ElementsAre;

// Runs the engine without a port or a clock: Write collects the bytes, two flags stand for the
// timers, and the callbacks leave text in notices. Feed only hands bytes in, so the tests call
// Pump before they look for an answer.
class ScriptedEngine final : public CBscEngine {
 public:
  Bytes written;
  std::vector<std::string> notices;
  // Starting the acknowledgement timer clears this flag, so a test sets it again for every
  // time-out it wants.
  bool expired = false;
  bool graceOver = false;

  ScriptedEngine() { SetRetryLimit(4); }

  // Empties the record as well, so the next check sees only the bytes written since this call.
  Bytes TakeWritten() { return std::exchange(written, {}); }
  void Feed(const Bytes& bytes) { Receive(bytes.data(), static_cast<long>(bytes.size())); }

 private:
  void OnAcknowledged() override { notices.push_back("Acknowledged"); }
  void OnSendAborted() override { notices.push_back("Aborted"); }
  void OnEstablished() override { notices.push_back("Established"); }
  void OnFrame(const std::uint8_t* data, long length) override {
    // Gives "Frame(3:65)" for 41 10 42. It reads data[0] and so needs at least one byte; an empty
    // block arrives through OnEstablished instead.
    notices.push_back("Frame(" + std::to_string(length) + ":" + std::to_string(data[0]) + ")");
  }
  bool Write(const std::uint8_t* data, long length) override {
    written.insert(written.end(), data, data + length);
    // Every write is taken whole and CanWrite agrees, so a step can fail here only through the
    // protocol itself.
    return true;
  }
  bool CanWrite() override { return true; }
  void StartAckTimer() override { expired = false; }
  bool AckTimerExpired() override { return expired; }
  void StartResetGrace() override { graceOver = false; }
  bool ResetGraceExpired() override { return graceOver; }
  void OnBlockRefused() override { notices.push_back("Refused"); }
};

struct BlockCase {
  const char* name;
  Bytes data;
  Bytes block;
};

class BlockFraming : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockFraming, DoublesDleAndSumsTheBlock) {
  const BlockCase& c = GetParam();
  ScriptedEngine sender;
  // The Empty case passes length 0, for which data() may be null; the result must still be a
  // complete block.
  ASSERT_TRUE(sender.SendFrame(c.data.data(), static_cast<long>(c.data.size())));
  EXPECT_EQ(sender.TakeWritten(), c.block);

  // And the receiver takes the block back to the data, split at every byte.
  ScriptedEngine receiver;
  // One byte per call forces the receiver to keep its state between calls, even between a DLE and
  // the byte that gives it its meaning.
  for (std::uint8_t byte : c.block) receiver.Feed({byte});
  receiver.Pump();
  // An empty block carries no data: it is the reset, and is reported as the link being
  // established.
  if (c.data.empty()) {
    EXPECT_THAT(receiver.notices, ElementsAre("Established"));
  } else {
    EXPECT_THAT(receiver.notices, ElementsAre("Frame(" + std::to_string(c.data.size()) + ":" +
                                              std::to_string(c.data[0]) + ")"));
  }
  // A new receiver answers its first block with DLE '0', whether that block is empty or not.
  EXPECT_EQ(receiver.TakeWritten(), (Bytes{0x10, 0x30}));
}

// The sum is the low byte of everything after the opening 10 02, with both bytes of a doubled DLE
// and the closing 10 03 included. DleInside: 41+10+10+42+10+03 = B6. SumWraps: FF+FF+10+03 = 211,
// which leaves 11.
INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockFraming,
    ::testing::Values(
        BlockCase{"DleInside",
                  {0x41, 0x10, 0x42},
                  {0x10, 0x02, 0x41, 0x10, 0x10, 0x42, 0x10, 0x03, 0xB6}},
        BlockCase{"Abc", {'a', 'b', 'c'}, {0x10, 0x02, 0x61, 0x62, 0x63, 0x10, 0x03, 0x39}},
        BlockCase{"OneDle", {0x10}, {0x10, 0x02, 0x10, 0x10, 0x10, 0x03, 0x33}},
        BlockCase{"Empty", {}, {0x10, 0x02, 0x10, 0x03, 0x13}},
        BlockCase{"SumWraps", {0xFF, 0xFF}, {0x10, 0x02, 0xFF, 0xFF, 0x10, 0x03, 0x11}}),
    korvane::testing::CaseNames());

TEST(BscReceiver, RefusesWhatIsNotAGoodBlock) {
  ScriptedEngine engine;
  // The right sum would be 61+10+03 = 74.
  engine.Feed({0x10, 0x02, 0x61, 0x10, 0x03, 0x00});  // wrong sum
  engine.Pump();
  EXPECT_EQ(engine.TakeWritten(), (Bytes{0x15}));
  engine.Feed({0x10, 0x05});  // ENQ: the last answer again, NAK included
  engine.Pump();
  EXPECT_EQ(engine.TakeWritten(), (Bytes{0x15}));
  // 74 would fit a block holding 61 alone. That no frame is delivered shows the whole block is
  // dropped, not just the unknown pair.
  engine.Feed({0x10, 0x02, 0x61, 0x10, 0x41, 0x10, 0x03, 0x74});  // DLE 'A': dropped silently
  engine.Pump();
  EXPECT_TRUE(engine.TakeWritten().empty());
  EXPECT_TRUE(engine.notices.empty());
}

TEST(BscReceiver, ABlockLongerThanTheBufferIsRefusedNotCollected) {
  ScriptedEngine engine;
  // One byte over the limit of 32767. The sending engine does not apply this limit, so it can
  // build the block that the receiver must refuse.
  Bytes data(CBscEngine::kMaxBlock + 1, 0x41);
  ScriptedEngine sender;
  sender.SendFrame(data.data(), static_cast<long>(data.size()));
  engine.Feed(sender.TakeWritten());
  engine.Pump();
  EXPECT_THAT(engine.notices, ElementsAre("Refused"));
  EXPECT_EQ(engine.TakeWritten(), (Bytes{0x15}));
  // The longest block that fits is delivered.
  data.pop_back();
  // The sender never got an answer to its first block and still writes this one at once, so
  // holding back a second frame is up to the caller.
  sender.SendFrame(data.data(), static_cast<long>(data.size()));
  engine.Feed(sender.TakeWritten());
  EXPECT_THAT(engine.notices, ElementsAre("Refused", "Frame(32767:65)"));
}

TEST(BscReceiver, AnswersAlternateFromZeroAfterAnEmptyBlock) {
  ScriptedEngine engine;
  const Bytes block = {0x10, 0x02, 0x61, 0x10, 0x03, 0x74};
  Bytes answers;
  for (int i = 0; i < 3; ++i) {
    engine.Feed(block);
    engine.Pump();
  }
  engine.Feed({0x10, 0x02, 0x10, 0x03, 0x13});
  engine.Pump();
  engine.Feed(block);
  engine.Pump();
  // Three blocks give '0', '1', '0'. The empty block is answered '0' where plain alternation would
  // give '1', and the block after it starts from '0' again.
  EXPECT_EQ(engine.TakeWritten(),
            (Bytes{0x10, 0x30, 0x10, 0x31, 0x10, 0x30, 0x10, 0x30, 0x10, 0x30}));
}

TEST(BscSender, ExpectsOneAfterTheResetAndZeroAfterThePeersEmptyBlock) {
  ScriptedEngine engine;
  engine.RequestReset();
  engine.Pump();
  EXPECT_EQ(engine.TakeWritten(), (Bytes{0x10, 0x02, 0x10, 0x03, 0x13}));
  // Only '0' answers the reset. Were '1' accepted too, the '0' that follows would find no reset
  // open.
  engine.Feed({0x10, 0x31});  // not the answer to the reset
  engine.Feed({0x10, 0x30});
  const std::uint8_t a = 'a';
  engine.SendFrame(&a, 1);
  engine.Feed({0x10, 0x30});  // wrong alternation: ignored
  EXPECT_EQ(engine.SendStateForTest(), CBscEngine::kWaitingForAck);
  engine.Feed({0x10, 0x31});
  EXPECT_THAT(engine.notices, ElementsAre("Established", "Acknowledged"));
  engine.SendFrame(&a, 1);
  // The waiting block survives the peer's restart: the link is reported established again, and '0'
  // then acknowledges that block.
  engine.Feed({0x10, 0x02, 0x10, 0x03, 0x13});  // the peer restarts while we wait
  engine.Feed({0x10, 0x30});
  EXPECT_THAT(engine.notices,
              ElementsAre("Established", "Acknowledged", "Established", "Acknowledged"));
}

// The peer's empty block crosses ours. One peer then answers ours with '0' (our blocks
// expect '1' first), another sends nothing more (they expect '0' first). Meanwhile the
// first block is held, so the '0' cannot be mistaken for its acknowledgement, and the
// reset's time-out does not end the link.
struct CrossedResetCase {
  const char* name;
  Bytes answerAfterEmptyBlock;
  bool graceOver;
  // The character, '0' or '1', that must acknowledge the first block; the test feeds the other one
  // first and expects it to be ignored.
  std::uint8_t firstAck;
  std::vector<std::string> notices;  // the answered reset establishes the link once more
};

class CrossedReset : public ::testing::TestWithParam<CrossedResetCase> {};

TEST_P(CrossedReset, TheFirstBlockWaitsForTheAnswerToTheReset) {
  const CrossedResetCase& c = GetParam();
  ScriptedEngine engine;
  engine.RequestReset();
  engine.Pump();
  EXPECT_EQ(engine.TakeWritten(), (Bytes{0x10, 0x02, 0x10, 0x03, 0x13}));
  engine.Feed({0x10, 0x02, 0x10, 0x03, 0x13});
  engine.Pump();
  EXPECT_EQ(engine.TakeWritten(), (Bytes{0x10, 0x30}));
  const std::uint8_t a = 'a';
  ASSERT_TRUE(engine.SendFrame(&a, 1));
  engine.expired = true;
  ASSERT_TRUE(engine.Pump());
  EXPECT_TRUE(engine.TakeWritten().empty()) << "held until the reset is answered";

  engine.Feed(c.answerAfterEmptyBlock);
  // Set just before Pump, because StartResetGrace clears the flag.
  engine.graceOver = c.graceOver;
  ASSERT_TRUE(engine.Pump());
  EXPECT_EQ(engine.TakeWritten(), (Bytes{0x10, 0x02, 0x61, 0x10, 0x03, 0x74}));
  engine.Feed({0x10, static_cast<std::uint8_t>(c.firstAck == '0' ? '1' : '0')});
  EXPECT_EQ(engine.SendStateForTest(), CBscEngine::kWaitingForAck);
  engine.Feed({0x10, c.firstAck});
  EXPECT_EQ(engine.notices, c.notices);
}

// ThenZero: the '0' answers the reset, which brings the second "Established", and the block goes
// out expecting '1'. Alone: nothing more arrives, the expired grace releases the block without
// another notice, and it expects '0'.
INSTANTIATE_TEST_SUITE_P(
    Peers, CrossedReset,
    ::testing::Values(
        CrossedResetCase{
            "ThenZero", {0x10, 0x30}, false, '1', {"Established", "Established", "Acknowledged"}},
        CrossedResetCase{"Alone", {}, true, '0', {"Established", "Acknowledged"}}),
    korvane::testing::CaseNames());

TEST(BscSender, TimeOutWritesEnqUntilTheRetriesAreSpent) {
  ScriptedEngine engine;
  // With one retry allowed, the first time-out writes ENQ and the second gives the block up.
  engine.SetRetryLimit(1);
  const std::uint8_t a = 'a';
  engine.SendFrame(&a, 1);
  engine.TakeWritten();
  engine.expired = true;
  engine.Pump();
  EXPECT_EQ(engine.TakeWritten(), (Bytes{0x10, 0x05}));
  engine.expired = true;
  engine.Pump();
  EXPECT_THAT(engine.notices, ElementsAre("Aborted"));
  EXPECT_EQ(engine.SendStateForTest(), CBscEngine::kIdle);
}

// NAKs ('N') and time-outs ('T') of one block, against the retry limit: a NAK retried
// writes the block again, a time-out retried asks with ENQ; at the limit the block is
// given up.
struct RetryLimitCase {
  const char* name;
  long limit;
  // One character for each failure, in order, with a Pump after each.
  std::string failures;
  Bytes written;
  std::vector<std::string> notices;
};

const Bytes kBlockA = {0x10, 0x02, 0x61, 0x10, 0x03, 0x74};
const Bytes kEnq = {0x10, 0x05};

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class RetryLimit : public ::testing::TestWithParam<RetryLimitCase> {};

TEST_P(RetryLimit, GivesTheBlockUpAtTheLimit) {
  const RetryLimitCase& c = GetParam();
  ScriptedEngine engine;
  engine.SetRetryLimit(c.limit);
  const std::uint8_t a = 'a';
  ASSERT_TRUE(engine.SendFrame(&a, 1));
  // Takes the first write out of the record, so the expected bytes of a case hold the retries
  // only.
  ASSERT_EQ(engine.TakeWritten(), kBlockA);
  for (char failure : c.failures) {
    if (failure == 'N') {
      engine.Feed({0x15});
    } else {
      engine.expired = true;
    }
    // Pump stays true even when the block is given up: that ends the block, not the link.
    ASSERT_TRUE(engine.Pump());
  }
  EXPECT_EQ(engine.TakeWritten(), c.written);
  EXPECT_EQ(engine.notices, c.notices);
}

// In NaksAndTimeOutsCountTogether, the first NAK writes the block again (retry 1), the time-out
// writes ENQ (retry 2), and the second NAK finds the limit of 2 reached.
INSTANTIATE_TEST_SUITE_P(
    Limits, RetryLimit,
    ::testing::Values(
        RetryLimitCase{"ZeroGivesUpAtTheFirstNak", 0, "N", {}, {"Aborted"}},
        RetryLimitCase{"ZeroGivesUpAtTheFirstTimeOut", 0, "T", {}, {"Aborted"}},
        RetryLimitCase{
            "NaksAndTimeOutsCountTogether", 2, "NTN", Concat({kBlockA, kEnq}), {"Aborted"}},
        RetryLimitCase{"MinusOneRetriesForEver",
                       -1,
                       "NNTNN",
                       Concat({kBlockA, kBlockA, kEnq, kBlockA, kBlockA}),
                       {}}),
    korvane::testing::CaseNames());

TEST(BscSender, EachBlockStartsTheRetryCountAgain) {
  ScriptedEngine engine;
  engine.SetRetryLimit(1);
  const std::uint8_t a = 'a';
  engine.SendFrame(&a, 1);
  engine.Feed({0x15});
  engine.Pump();
  // No reset ran here, and the first block of a new engine expects '0'.
  engine.Feed({0x10, 0x30});
  ASSERT_THAT(engine.notices, ElementsAre("Acknowledged"));
  engine.SendFrame(&a, 1);
  engine.TakeWritten();
  // The second NAK in all, but the first for this block. If the count carried over from the block
  // before, the limit of 1 would abort here.
  engine.Feed({0x15});
  engine.Pump();
  EXPECT_EQ(engine.TakeWritten(), kBlockA) << "the first NAK of this block is retried";
  engine.Feed({0x15});
  EXPECT_THAT(engine.notices, ElementsAre("Acknowledged", "Aborted"));
}

TEST(BscSender, UnansweredResetFailsTheStepWithIoDeviceError) {
  ScriptedEngine engine;
  engine.RequestReset();
  engine.Pump();
  // One time-out is enough although the retry limit is 4: a reset without any answer is not
  // retried but fails the step.
  engine.expired = true;
  EXPECT_FALSE(engine.Pump());
  EXPECT_EQ(engine.Failure(), bsc::kErrorIoDevice);
}

}  // namespace
}  // namespace korvane::link
