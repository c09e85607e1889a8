// The link server as its callers see it, over ISDN S0: the object created by class id opens
// an S0 link through the loopback CAPI library and exchanges CSTA units both ways.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "capi_loopback_client.h"
#include "korvane/link/asn1_connection.h"
#include "korvane/link_testing/link_object_test.h"
#include "korvane/platform/bstr.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/event_loop.h"

namespace korvane::link {
namespace {

using korvane::testing::CapiLoopback;
using ::testing::ElementsAre;

// Runs the link object on the event loop, so tests wait by running the loop until a total number
// of events has arrived.
class S0Loopback : public korvane::testing::LinkObjectTest {
 protected:
  void SetUp() override {
    LinkObjectTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so link_ must not be used
    // without this check.
    if (HasFatalFailure()) return;
    platform::UniqueBstr name(platform::BstrFromAnsi(CapiLoopback::kFileName));
    ASSERT_EQ(link_->put_CapiDllName(name.get()), S_OK);
  }
  void TearDown() override {
    // The object is released before the check, since its link holds the CAPI registration while it
    // is open.
    ReleaseObject();
    EXPECT_FALSE(capi_.Registered());
    LinkObjectTest::TearDown();
  }

  HRESULT Connect(short controller, const char* number) {
    platform::UniqueBstr text(platform::BstrFromAnsi(number));
    return link_->ReqS0Connection(controller, text.get());
  }
  // The frames the far end received as user-user data of INFO_REQ.
  std::vector<Bytes> FramesAtFarEnd() {
    std::vector<Bytes> frames;
    // Cuts off the 20 bytes ahead of the frame and the one byte after it.
    for (const Bytes& info : capi_.PutsOf(0x08, 0x80))
      frames.emplace_back(info.begin() + 20, info.end() - 1);
    return frames;
  }

  CapiLoopback capi_;
};

TEST_F(S0Loopback, ExchangesCstaUnitsBothWays) {
  ASSERT_EQ(link_->put_EventSink(&sink_), S_OK);
  // Adds the RawTx and RawRx events to the list; the congestion test leaves this out and sees
  // none.
  ASSERT_EQ(link_->put_RawDataEvent(1), S_OK);
  ASSERT_EQ(Connect(1, "891"), S_OK);
  ASSERT_TRUE(RunUntilEvents(1));

  Bytes unit = {0xA1, 0x0C, 0x02, 0x01, 0x01, 0x02, 0x01, 0x33, 0x30, 0x04, 0x55, 0x00, 0x00, 0x00};
  ASSERT_EQ(Send(unit, 7), S_OK);
  ASSERT_TRUE(RunUntil([&] { return FramesAtFarEnd().size() == 1; }));
  // Two fixed bytes and the length of the unit. The unit has 14 bytes, so the frame has 17, the
  // number in RawTx(17).
  Bytes frame = {0x26, 0x80, static_cast<std::uint8_t>(unit.size())};
  frame.insert(frame.end(), unit.begin(), unit.end());
  EXPECT_EQ(FramesAtFarEnd().at(0), frame);
  ASSERT_TRUE(RunUntilEvents(3));

  Bytes answer = {0xA2, 0x03, 0x02, 0x01, 0x01};
  Bytes answerFrame = {0x26, 0x80, 0x05};
  answerFrame.insert(answerFrame.end(), answer.begin(), answer.end());
  capi_.SendUserData(answerFrame);
  // The answer arrives as RawRx(8) with the whole frame and then as Receive(5) with the three
  // leading bytes removed.
  ASSERT_TRUE(RunUntilEvents(5));

  // A malformed INFO_IND is rejected as a bad frame (logged, like one from TCP) and the
  // link stays up.
  platform::EventLogCaptureForTest log;
  // The element claims 60 bytes where the 16-byte message has one left.
  capi_.SendRaw({16, 0, 1, 0, 0x08, 0x82, 0x01, 0x80, 1, 0x41, 0, 0, 0x7E, 0, 60, 0});
  ASSERT_TRUE(RunUntil([&] { return !log.Records().empty(); }));
  EXPECT_EQ(log.Records().at(0).event_id, 0xC00003E9u);
  ASSERT_EQ(Send(answer, 8), S_OK);
  // Only the RawTx and Send of the second unit bring the total from five to seven, so the rejected
  // message raised no event and is seen in the log alone.
  ASSERT_TRUE(RunUntilEvents(7));

  EXPECT_THAT(sink_.Texts(), ElementsAre("Connect", "RawTx(17)", "Send(0,7)", "RawRx(8)",
                                         "Receive(5)", "RawTx(8)", "Send(0,8)"));
  EXPECT_EQ(sink_.Events()[4].data, answer);

  EXPECT_EQ(link_->CloseConnection(), S_OK);
  EXPECT_FALSE(capi_.Registered());
  EXPECT_EQ(capi_.PutsOf(0x04, 0x80).size(), 1u) << "the call was cleared";
  // Events are delivered by the loop, so it has to run for a while before the unchanged count
  // means anything.
  loop().RunFor(std::chrono::milliseconds(20));
  EXPECT_EQ(sink_.Count(), 7u) << "no Disconnect event after a close";
}

TEST_F(S0Loopback, CongestionAndClearingArriveAsEvents) {
  ASSERT_EQ(link_->put_EventSink(&sink_), S_OK);
  ASSERT_EQ(Connect(1, "891"), S_OK);
  ASSERT_TRUE(RunUntilEvents(1));
  // All three are sent without waiting in between; the events must keep their order.
  capi_.SendInfo(0xBF, {});
  capi_.SendInfo(0xB0, {});
  capi_.ClearCall();
  ASSERT_TRUE(RunUntilEvents(4));
  // The Disconnect cause is printed as a signed decimal; -2147217395 is 8004100D, the code the
  // transport gives for a cleared call.
  EXPECT_THAT(sink_.Texts(), ElementsAre("Connect", "Error(8004100E)", "Error(8004100F)",
                                         "Disconnect(-2147217395)"));
}

TEST_F(S0Loopback, RefusedRequestsReturnTheirCause) {
  ASSERT_EQ(link_->put_EventSink(&sink_), S_OK);
  // The transport takes the controller as one byte, in which 256 would turn into 0, so the object
  // has to refuse it beforehand.
  EXPECT_EQ(Connect(256, "891"), E_INVALIDARG);
  platform::UniqueBstr path(platform::BstrFromAnsi("/tmp/libcapi20.so.3"));
  ASSERT_EQ(link_->put_CapiDllName(path.get()), S_OK);
  // The name contains a directory, and the object passes on the same 123 that the transport
  // returns for such a name.
  EXPECT_EQ(Connect(1, "891"), 123);
  EXPECT_EQ(Send({1}, 1), E_ASN1_NOT_CONNECTED);
}

}  // namespace
}  // namespace korvane::link
