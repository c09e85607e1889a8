// What a connector keeps of the node's answers for no pending request: the clean-up lane
// with one unit in the link object's queue at a time, the stops pending, and the bound on
// the trace lines of each kind.
#include "korvane/provider_link/unsolicited_answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/link_layer_state.h"
#include "provider_link_fixture.h"

namespace korvane::provider {
namespace {

// The length is given because the zero octets would otherwise end the string after the first
// octet.
const std::string kCrossRef("\x7E\x00\x00\x01", 4);

class UnsolicitedAnswersTest : public ProviderLinkTest {
 protected:
  UnsolicitedAnswers& Answers() { return LinkLayer().ASN1Connector[0].Unsolicited(); }
  std::vector<std::uint32_t> SentIds() {
    std::vector<std::uint32_t> ids;
    for (const auto& unit : object_.SentUnits()) ids.push_back(unit.requestId);
    return ids;
  }
  static std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  // Initialised after the base class has reset the provider, so connector 0 holds this object when
  // a case begins; the fixture keeps the object alive.
  FakeLinkObject& object_ = GiveLinkObject(0);
  const unsigned char unit_[3] = {0xA1, 0x01, 0x00};
};

TEST_F(UnsolicitedAnswersTest, OneCleanupUnitAtATimeIsInTheLinkObjectsQueue) {
  ASSERT_TRUE(Answers().SendCleanup(unit_, sizeof unit_, 11, 0));
  // True here means accepted: 12 and 13 wait in the lane, and each goes out when the report for
  // the unit before it comes in.
  ASSERT_TRUE(Answers().SendCleanup(unit_, sizeof unit_, 12, 0));
  ASSERT_TRUE(Answers().SendCleanup(unit_, sizeof unit_, 13, 0));
  EXPECT_EQ(SentIds(), (std::vector<std::uint32_t>{11}));
  LinkLayer().ASN1Connector[0].Send(platform::S_OK, 7);  // another unit's report moves nothing
  EXPECT_EQ(SentIds(), (std::vector<std::uint32_t>{11}));
  LinkLayer().ASN1Connector[0].Send(platform::S_OK, 11);
  EXPECT_EQ(SentIds(), (std::vector<std::uint32_t>{11, 12}));
  LinkLayer().ASN1Connector[0].Send(platform::E_FAIL, 12);  // a failed send is gone as well
  EXPECT_EQ(SentIds(), (std::vector<std::uint32_t>{11, 12, 13}));
}

TEST_F(UnsolicitedAnswersTest, TheLaneHoldsABoundedNumberAndLinkLossEmptiesIt) {
  ASSERT_TRUE(Answers().SendCleanup(unit_, sizeof unit_, 1, 0));
  // Unit 1 is already in the link object's queue, so the loop fills all kMaxWaitingUnits places
  // and 999 is refused.
  for (DWORD id = 2; id < 2 + UnsolicitedAnswers::kMaxWaitingUnits; ++id)
    ASSERT_TRUE(Answers().SendCleanup(unit_, sizeof unit_, id, 0));
  EXPECT_FALSE(Answers().SendCleanup(unit_, sizeof unit_, 999, 0));
  Answers().StopStarted(kCrossRef, 1);
  EXPECT_TRUE(Answers().StopPending(kCrossRef));
  Answers().Clear();
  EXPECT_FALSE(Answers().StopPending(kCrossRef));
  // No report for unit 1 ever came, so 500 goes out at once only because Clear also forgot the
  // unit under way.
  ASSERT_TRUE(Answers().SendCleanup(unit_, sizeof unit_, 500, 0));
  EXPECT_EQ(SentIds().back(), 500u);
}

TEST_F(UnsolicitedAnswersTest, AStopIsPendingUntilTheNodeAnswersIt) {
  Answers().StopStarted(kCrossRef, 21);
  EXPECT_TRUE(Answers().StopPending(kCrossRef));
  EXPECT_FALSE(Answers().StopPending(std::string("\x7E\x00\x00\x02", 4)));
  // An answer is matched by its invoke id; 22 belongs to no stop, so the pending one is untouched.
  EXPECT_FALSE(Answers().StopAnswered(22));
  EXPECT_TRUE(Answers().StopPending(kCrossRef));
  EXPECT_TRUE(Answers().StopAnswered(21));
  EXPECT_FALSE(Answers().StopPending(kCrossRef));
}

TEST_F(UnsolicitedAnswersTest, TenLinesOfAKindInTenMinutesThenOneSayingHowManyWereLeftOut) {
  // Ten of the 15 error lines are written and 5 left out; the one after nine minutes makes 6. The
  // reject lines have a count of their own, so all 3 appear.
  for (int i = 0; i < 15; ++i) Answers().Trace(UnmatchedAnswer::kError, "error line\n");
  for (int i = 0; i < 3; ++i) Answers().Trace(UnmatchedAnswer::kReject, "reject line\n");
  clock_.Advance(std::chrono::minutes(9));
  Answers().Trace(UnmatchedAnswer::kError, "error line\n");
  EXPECT_EQ(Count(TraceText(), "error line"), 10u);
  EXPECT_EQ(Count(TraceText(), "reject line"), 3u);
  // Ten minutes after the first line the count starts afresh: this error line is written as the
  // eleventh, and one line tells of the 6 left out.
  clock_.Advance(std::chrono::minutes(1));
  Answers().Trace(UnmatchedAnswer::kError, "error line\n");
  const std::string trace = TraceText();
  EXPECT_EQ(Count(trace, "error line"), 11u);
  EXPECT_NE(trace.find("6 more lines on errors for no pending request were left out in the last "
                       "10 minutes"),
            std::string::npos);
  EXPECT_EQ(Count(trace, "left out"), 1u);
}

}  // namespace
}  // namespace korvane::provider
