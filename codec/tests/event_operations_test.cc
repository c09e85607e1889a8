// Event reports through the codec's entry points: the delivered report as the PBX sends it, in
// the definite and the indefinite form, and every event type inside an invoke of operation 21
// (cSTAEventReport), whose argument the operation table decodes into CSTAEventReportArgument.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "korvane/csta_events_testing/event_rows.h"
#include "korvane/testing/case_name.h"
#include "operation_round_trip.h"
#include "rose_round_trip.h"

namespace korvane::codec {

namespace testing {

std::vector<OperationRow> EventOperations() {
  return {{21,
           korvane::testing::EventReportHex(
               korvane::testing::EventRowOf("callControlEvents.delivered")),
           ""}};
}

}  // namespace testing

namespace {

using namespace testing;  // NOLINT: the codec's test helpers are the vocabulary here
using namespace CSTA3V6;  // NOLINT: the generated names are the vocabulary here
using korvane::testing::EventRow;
using korvane::testing::Hex;
using korvane::testing::NormalHex;

constexpr const char* kDeliveredInvoke =
    "A1 32 02 01 01 02 01 15 30 2A 55 02 00 01 A0 24 A4 22 6B 03 80 01 01 63 07 30 05 80 03 "
    "31 32 33 61 07 30 05 80 03 34 35 36 62 02 87 00 64 02 89 00 0A 01 16";
// The same unit with every constructed element in the indefinite form.
constexpr const char* kIndefiniteInvoke =
    "A1 80 02 01 01 02 01 15 30 80 55 02 00 01 A0 80 A4 80 6B 80 80 01 01 00 00 "
    "63 80 30 80 80 03 31 32 33 00 00 00 00 61 80 30 80 80 03 34 35 36 00 00 00 00 "
    "62 80 87 00 00 00 64 80 89 00 00 00 0A 01 16 00 00 00 00 00 00 00 00";

// The event report argument of an invoke, or null.
const CSTAEventReportArgument* ReportOf(const CSTAMsg& message) {
  if (message.choiceId != CSTAMsg::rOSECid || !message.rOSE) return nullptr;
  if (message.rOSE->choiceId != ROSEapdus::roiv_apduCid || !message.rOSE->roiv_apdu) return nullptr;
  return dynamic_cast<const CSTAEventReportArgument*>(message.rOSE->roiv_apdu->argument);
}

class DeliveredEventMessage : public ::testing::TestWithParam<const char*> {};

TEST_P(DeliveredEventMessage, DecodesToTheDeliveredEventAndWritesBackDefinite) {
  Octets wire = Hex(GetParam());
  auto message = std::make_unique<CSTAMsg>();
  std::ostringstream errors;
  ASSERT_TRUE(DecodeMessage(*message, wire.data(), wire.size(), &errors)) << errors.str();

  const CSTAEventReportArgument* report = ReportOf(*message);
  ASSERT_NE(report, nullptr);
  ASSERT_NE(report->eventSpecificInfo, nullptr);
  // The two choiceIds the dispatcher filters by: the call control family, delivered in it.
  EXPECT_EQ(report->eventSpecificInfo->choiceId, 0);
  EXPECT_EQ(report->eventSpecificInfo->choiceId, EventSpecificInfo::callControlEventsCid);
  ASSERT_NE(report->eventSpecificInfo->callControlEvents, nullptr);
  EXPECT_EQ(report->eventSpecificInfo->callControlEvents->choiceId, 4);
  EXPECT_EQ(report->eventSpecificInfo->callControlEvents->choiceId,
            CallControlEvents1::deliveredCid);
  EXPECT_EQ(report->eventSpecificInfo->callControlEvents->delivered->cause.Value(), 22);

  EXPECT_EQ(EncodeMessageHex(*message), NormalHex(kDeliveredInvoke));
  std::string printed = PrintMessageText(*message);
  EXPECT_NE(printed.find("(cSTAEventReport)"), std::string::npos) << printed;
  EXPECT_NE(printed.find("eventSpecificInfo.callControlEvents.delivered\n"), std::string::npos)
      << printed;

  CSTAMsg copy(*message);
  message.reset();  // the copy owns its own report
  EXPECT_EQ(EncodeMessageHex(copy), NormalHex(kDeliveredInvoke));
  EXPECT_EQ(PrintMessageText(copy), printed);
}

INSTANTIATE_TEST_SUITE_P(Forms, DeliveredEventMessage,
                         ::testing::Values(kDeliveredInvoke, kIndefiniteInvoke),
                         korvane::testing::CaseNames([](const char* invoke) {
                           return invoke == kDeliveredInvoke ? "Definite" : "Indefinite";
                         }));

// A report whose event is cut short fails the whole message, with octetsRead short of the end.
TEST(DeliveredEventMessageFailure, ATruncatedReportFailsTheMessage) {
  Octets wire = Hex(kDeliveredInvoke);
  wire.pop_back();
  CSTAMsg message;
  std::size_t read = 0;
  EXPECT_FALSE(DecodeMessage(message, wire.data(), wire.size(), nullptr, &read));
  EXPECT_LE(read, wire.size());
}

// Every event type as the PBX sends it: the report decodes into the family and alternative of
// its row, and the message's copies encode and print alike.
TEST(EventRoundTrip, EveryEventTypeInAnInvokeOfOperation21) {
  for (const EventRow& row : korvane::testing::EveryEventRow()) {
    SCOPED_TRACE(row.path);
    Octets invoke = RoseInvoke(7, 21, Hex(korvane::testing::EventReportHex(row)));
    int family = -1, alternative = -1;
    RoseTrip trip = RoseRoundTrip(invoke, [&](CSTAMsg& message) {
      const CSTAEventReportArgument* report = ReportOf(message);
      ASSERT_NE(report, nullptr);
      ASSERT_NE(report->eventSpecificInfo, nullptr);
      family = report->eventSpecificInfo->choiceId;
      alternative = korvane::testing::FamilyChoiceId(*report->eventSpecificInfo);
    });
    ASSERT_TRUE(trip.decoded) << trip.errorText;
    EXPECT_EQ(family, row.family);
    EXPECT_EQ(alternative, row.alternative);
    const std::string hex = ToHex(invoke);
    EXPECT_EQ(trip.reencoded, hex);
    EXPECT_EQ(trip.afterCopyGone, hex);
    EXPECT_EQ(trip.copyReencoded, hex);
    EXPECT_EQ(trip.copyPrinted, trip.printed);
    EXPECT_NE(trip.printed.find("(cSTAEventReport)"), std::string::npos) << trip.printed;
    EXPECT_NE(trip.printed.find("eventSpecificInfo." + row.path + "\n"), std::string::npos)
        << trip.printed;
  }
}

}  // namespace
}  // namespace korvane::codec
