/*
 * Checks which result codes count as send or as receive failures, and what one report leaves in
 * the event log.
 */
#include <gtest/gtest.h>

#include "engine/asn1_impl.h"
#include "engine/event_log_source.h"
#include "korvane/link/asn1_errors.h"

namespace korvane::link {
namespace {

TEST(ResultCodes, RangesSplitSendAndReceiveFailures) {
  EXPECT_TRUE(IsSendFailure(E_ASN1_SEND_ABORTED));
  EXPECT_TRUE(IsSendFailure(E_ASN1_LINK_LOST));
  EXPECT_FALSE(IsSendFailure(E_ASN1_BAD_FRAME));
  EXPECT_TRUE(IsReceiveFailure(E_ASN1_BAD_FRAME));
  EXPECT_FALSE(IsReceiveFailure(E_ASN1_BUSY));
  // A plain socket error number lies outside the send failure range.
  EXPECT_FALSE(IsSendFailure(10054));
}

TEST(EventLogSource, EachReportOpensAndClosesTheSourceAsn1) {
  platform::EventLogCaptureForTest log;
  Asn1Report(kEventMissingReceiveBuffer);
  // The same report is made twice to show that repeats are not merged and that the second works
  // like the first.
  Asn1Report(kEventMissingReceiveBuffer);
  auto records = log.Records();
  ASSERT_EQ(records.size(), 2u);
  for (const auto& record : records) {
    EXPECT_EQ(record.source, "Asn1");
    EXPECT_EQ(record.type, platform::EVENTLOG_ERROR_TYPE);
    EXPECT_EQ(record.category, 1);
    EXPECT_EQ(record.event_id, 0xC00003E9u);
    EXPECT_TRUE(record.strings.empty());
    EXPECT_TRUE(record.data.empty());
  }
  // The record carries no insertion strings, so this text can only come from the message table
  // registered for the source.
  EXPECT_NE(platform::FormatEventLine(records[0]).find("pBuffer is NULL in received data"),
            std::string::npos);
}

}  // namespace
}  // namespace korvane::link
