// Invoke ids, the way out of every unit, and the queue fill as a share of the invoke
// time-out.
#include "korvane/provider_link/send_out.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvane/link/asn1_errors.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/queue_status.h"
#include "korvane/provider_link/request_ids.h"
#include "korvane/testing/case_name.h"
#include "link_seams_recorder.h"
#include "provider_link_fixture.h"

namespace korvane::provider {
namespace {

using SendOutTest = ProviderLinkTest;

// The loop draws the ids 2 to kMaxInvokeId, so the next draw has to wrap; it gives 1 and skips 0.
// No table entry is filled here, so no id is passed over.
TEST_F(SendOutTest, InvokeIdsCycleThroughOneTo32767AndNeverGiveZero) {
  EXPECT_EQ(GetNextInvokeID(), 1u);
  DWORD last = 1;
  for (DWORD n = 2; n <= kMaxInvokeId; ++n) last = GetNextInvokeID();
  EXPECT_EQ(last, 32767u);
  EXPECT_EQ(GetNextInvokeID(), 1u);
  EXPECT_EQ(GetNextInvokeID(), 2u);
}

TEST_F(SendOutTest, AnIdWhoseEntryIsInUseIsPassedOver) {
  for (DWORD n = 1; n <= 3; ++n) GetNextInvokeID();
  // After three draws the next candidates are 4 and 5; entry 5 is taken, so the draws give 4 and
  // then 6, and request 77 keeps its entry.
  fill_invokeIDtable(5, 10, 77, 0, 0);
  EXPECT_EQ(GetNextInvokeID(), 4u);
  EXPECT_EQ(GetNextInvokeID(), 6u);
  EXPECT_TRUE(Core().InvokeIDtable[5].bInUse);
  EXPECT_EQ(Core().InvokeIDtable[5].dwRequestID, 77u);
}

TEST_F(SendOutTest, WithEveryIdInUseThePlainNextIdIsTaken) {
  // With no free entry the search must still end, so it falls back to the id that follows the last
  // one even though its entry belongs to another request.
  for (DWORD id = 1; id <= kMaxInvokeId; ++id) fill_invokeIDtable(id, 10, 0, 0, 0);
  EXPECT_EQ(GetNextInvokeID(), 1u);
  EXPECT_EQ(GetNextInvokeID(), 2u);
}

// Cuts the hex text out of each trace line that names ASN1Stream: it starts behind the first colon
// and space after the name and ends at the line break.
std::vector<std::string> HexTexts(const std::string& trace) {
  std::vector<std::string> pieces;
  for (std::size_t at = trace.find("ASN1Stream"); at != std::string::npos;
       at = trace.find("ASN1Stream", at + 1)) {
    const std::size_t start = trace.find(": ", at) + 2;
    pieces.push_back(trace.substr(start, trace.find('\n', start) - start));
  }
  return pieces;
}

TEST_F(SendOutTest, UnitsAreHexTracedInPiecesOf300OctetsAndAnAarqNotAtAll) {
  FakeLinkObject& object = GiveLinkObject(0);
  struct Case {
    std::size_t octets;
    DWORD requestId;
    std::vector<std::size_t> pieceOctets;
  };
  for (const Case& c : std::vector<Case>{{300, 7, {300}},
                                         {301, 7, {300, 1}},
                                         {601, ASN1_REQID_ABRT, {300, 300, 1}},
                                         {40, ASN1_REQID_AARQ, {}}}) {
    // A capture of its own for each row keeps the pieces of earlier units out of the count.
    platform::TraceCaptureForTest trace;
    const std::vector<unsigned char> unit(c.octets, 0xA5);
    EXPECT_TRUE(
        SendOutCstaData(unit.data(), static_cast<std::int32_t>(unit.size()), 0, c.requestId));
    platform::FlushTrace();
    std::string text;
    for (const std::string& line : trace.Lines()) text += line;
    std::vector<std::size_t> pieceOctets;
    // Each octet is traced as three characters, so a text of 900 characters is a piece of 300
    // octets and one of 3 is a single octet.
    for (const std::string& piece : HexTexts(text)) pieceOctets.push_back(piece.size() / 3);
    EXPECT_EQ(pieceOctets, c.pieceOctets) << c.octets;
  }
  // The AARQ is missing from the trace only; it still reached the link object as the fourth unit.
  EXPECT_EQ(object.SentUnits().size(), 4u);
  EXPECT_EQ(object.SentUnits().back().requestId, ASN1_REQID_AARQ);
}

TEST_F(SendOutTest, AQueuedUnitIsTrueAndTheCallerKeepsNothingToDo) {
  FakeLinkObject& object = GiveLinkObject(3);
  const unsigned char unit[] = {0xA1, 0x03, 0x02, 0x01, 0x07};
  EXPECT_TRUE(SendOutCstaData(unit, sizeof unit, 3, 7));
  ASSERT_EQ(object.SentUnits().size(), 1u);
  EXPECT_EQ(object.SentUnits()[0].octets, std::vector<std::uint8_t>(unit, unit + sizeof unit));
  EXPECT_TRUE(EventIds().empty());
}

TEST_F(SendOutTest, WithoutALinkObjectTheSendIsEvent1010) {
  const unsigned char unit[] = {0x05, 0x00};
  EXPECT_FALSE(SendOutCstaData(unit, sizeof unit, 2, 7));
  EXPECT_FALSE(SendOutCstaData(unit, sizeof unit, 64, 7));  // no such switch
  EXPECT_EQ(EventLines(), (std::vector<std::string>{"1010 SendOutCstaData, ReqSend",
                                                    "1010 SendOutCstaData, ReqSend"}));
  EXPECT_EQ(events_.Records()[0].data, (std::vector<std::uint8_t>{2, 0, 0, 0}));
}

TEST_F(SendOutTest, AClosedLinkStartsTheLinkLossUnlessTheProviderClosesItItself) {
  struct Case {
    const char* name;
    platform::HRESULT result;
    DWORD closeExpected;
    bool linkLoss;
  };
  const unsigned char unit[] = {0x05, 0x00};
  // Only the not-connected result with no close under way starts the loss handling: the second row
  // has the close flag set, the third has another error, and neither is followed by event 1001.
  for (const Case& c : {Case{"not connected", link::E_ASN1_NOT_CONNECTED, 0, true},
                        Case{"closing", link::E_ASN1_NOT_CONNECTED, 1, false},
                        Case{"other refusal", platform::E_FAIL, 0, false}}) {
    platform::EventLogCaptureForTest events;
    FakeLinkObject& object = GiveLinkObject(0);
    object.sendResult = c.result;
    // Written for each row, because handling a lost link leaves this flag at 1 and the rows share
    // one state.
    LinkLayer().LinkCloseExpected[0] = c.closeExpected;
    EXPECT_FALSE(SendOutCstaData(unit, sizeof unit, 0, 7)) << c.name;
    const auto records = events.Records();
    ASSERT_FALSE(records.empty()) << c.name;
    EXPECT_EQ(records[0].event_id, 1016u) << c.name;
    char expected[64];
    std::snprintf(expected, sizeof expected, "SendOutCstaData, ReqSend = %xH",
                  static_cast<unsigned>(c.result));
    EXPECT_EQ(records[0].strings.at(0), expected) << c.name;
    // A handled loss shows as event 1001 right behind the send's 1016 and as CloseConnection being
    // the last call on the link object.
    const bool lossHandled = records.size() > 1 && records[1].event_id == 1001;
    EXPECT_EQ(lossHandled, c.linkLoss) << c.name;
    EXPECT_EQ(object.Calls().back() == "CloseConnection", c.linkLoss) << c.name;
  }
}

TEST_F(SendOutTest, TheSentReportRestartsTheTimeOutClockOfTheInvoke) {
  fill_invokeIDtable(9, 10, 4, 0, 0);
  const DWORD queuedAt = Core().InvokeIDtable[9].dwTickCount;
  // The entry was stamped when it was filled; the report 2500 ms later moves the stamp, so time
  // spent in the queue does not count against the time-out.
  clock_.Advance(std::chrono::milliseconds(2500));
  ResetInvokeIDtableTickCountOnSend(9);
  EXPECT_EQ(Core().InvokeIDtable[9].dwTickCount, queuedAt + 2500);
  ResetInvokeIDtableTickCountOnSend(0x8000);  // not an invoke: nothing happens
  EXPECT_NE(TraceText().find("new dwInvokeTickCount: "), std::string::npos);
}

// --- the queue fill --------------------------------------------------------------------

struct PercentageCase {
  const char* name;
  int level;
  DWORD interval;
  DWORD timeOut;
  DWORD percentage;
};

class QueuePercentageTest : public ProviderLinkTest,
                            public ::testing::WithParamInterface<PercentageCase> {};

// The percentage is level × interval × 100 / (time-out × 1000), with the interval in milliseconds
// and the time-out in seconds: 1080 units at 100 ms need 108000 of 120000 ms, which is 90. The
// result is not capped at 100, and an overfull queue writes no event.
TEST_P(QueuePercentageTest, IsTheShareOfTheInvokeTimeOutTheQueuedSendsNeed) {
  const PercentageCase& c = GetParam();
  GiveLinkObject(0).queueLevel = c.level;
  Core().XeltCfg.dwTransmissionInterval = c.interval;
  Core().XeltCfg.dwMaxInvokeTimeOut = c.timeOut;
  EXPECT_EQ(GetQueueCurrentStatusPercentage(0), c.percentage);
  EXPECT_TRUE(EventIds().empty());
}

// With a time-out of 0 the sum uses one second, so 10 units at 100 ms fill it to 100; one unit of
// 100 ms in 120 s is 0.08 percent and is cut to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueuePercentageTest,
    ::testing::Values(PercentageCase{"default_threshold", 1080, 100, 120, 90},
                      PercentageCase{"empty_queue", 0, 100, 120, 0},
                      // 429497 × 100 × 100 passes 32 bits (and wrapped to 0 there).
                      PercentageCase{"past_32_bits", 429497, 100, 120, 35791},
                      PercentageCase{"no_time_out_counts_as_a_second", 10, 100, 0, 100},
                      PercentageCase{"truncated", 1, 100, 120, 0}),
    korvane::testing::CaseNames(&PercentageCase::name));

TEST_F(SendOutTest, AQueueQueryErrorGivesZeroPercentWithItsEvent) {
  struct Case {
    const char* name;
    int expectedLevel;
    DWORD eventId;
    const char* text;
  };
  for (const Case& c :
       {Case{"no IQueueInfo", kQueueNotAvailable, 1010,
             "ASN1Connector_GetQueueCurrentStatus, IQueueInfoPtr pQueue == NULL"},
        Case{"no link object", kQueueNoLinkObject, 1010,
             "ASN1Connector_GetQueueCurrentStatus, GetInterfacePtr(), IQueueInfoPtr"},
        Case{"call failed", kQueueCallFailed, 1016,
             "ASN1Connector_GetQueueCurrentStatus, GetQueueCurrentStatus"}}) {
    // The object of the row before is released first, or the row without a link object would still
    // find one.
    LinkLayer().ASN1Connector[0].ReleaseConnection();
    if (c.expectedLevel != kQueueNoLinkObject) {
      FakeLinkObject& object = GiveLinkObject(0);
      // A level of 1080 would be 90 percent with these settings, so a result of 0 shows that the
      // error was seen.
      object.queueLevel = 1080;
      object.offersQueueInfo = c.expectedLevel != kQueueNotAvailable;
      object.queueResult = c.expectedLevel == kQueueCallFailed ? platform::E_FAIL : platform::S_OK;
    }
    Core().XeltCfg.dwTransmissionInterval = 100;
    Core().XeltCfg.dwMaxInvokeTimeOut = 120;
    platform::EventLogCaptureForTest events;
    EXPECT_EQ(ASN1Connector_GetQueueCurrentStatus(0), c.expectedLevel) << c.name;
    EXPECT_EQ(GetQueueCurrentStatusPercentage(0), 0u) << c.name;
    const auto records = events.Records();
    // Two records, because the direct query and the one behind the percentage each write the
    // event.
    ASSERT_EQ(records.size(), 2u) << c.name;
    EXPECT_EQ(records[0].event_id, c.eventId) << c.name;
    EXPECT_EQ(records[0].strings.at(0), c.text) << c.name;
    EXPECT_EQ(records[0].data, (std::vector<std::uint8_t>{0, 0, 0, 0})) << c.name;
  }
}

TEST_F(SendOutTest, TheOtherQueueFunctionsNameThemselvesInTheirEvents) {
  FakeLinkObject& object = GiveLinkObject(1);
  object.highWaterMark = 12;
  EXPECT_EQ(ASN1Connector_GetQueueHighWaterMark(1), 12);
  // The same failure goes to two functions; the reset returns nothing the test reads, so its event
  // is the only sign of it, and each text starts with the name of the function called.
  object.queueResult = platform::E_FAIL;
  ASN1Connector_ResetQueueHighWaterMark(1);
  EXPECT_EQ(ASN1Connector_GetQueueHighWaterMark(1), kQueueCallFailed);
  EXPECT_EQ(EventLines(), (std::vector<std::string>{
                              "1016 ASN1Connector_ResetQueueHighWaterMark, ResetQueueHighWaterMark",
                              "1016 ASN1Connector_GetQueueHighWaterMark, GetQueueHighWaterMark"}));
}

}  // namespace
}  // namespace korvane::provider
