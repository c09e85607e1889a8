/*
 * Exercises the event log and the host address lookup through their test substitutes.
 * EventLogCaptureForTest collects what an EventSource reports while it is in scope, so the tests
 * create it before opening a source. The syslog text is checked separately by formatting hand-made
 * records, and ScopedHostAddressesForTest swaps the resolver only for its own block.
 */
#include <gtest/gtest.h>

#include "korvane/platform/event_log.h"
#include "korvane/platform/fake_host_addresses.h"
#include "korvane/platform/host_addresses.h"

namespace korvane::platform {
namespace {

TEST(EventLog, RecordsReachTheTestSinkWithEveryField) {
  EventLogCaptureForTest capture;
  EventSource source;
  ASSERT_TRUE(source.Open(nullptr, "Asn1"));
  ASSERT_TRUE(source.Report(EVENTLOG_ERROR_TYPE, 1, 0xC00003E9, {}, {}));
  source.Close();
  const std::string strings[] = {"StartUp"};
  const std::uint8_t data[] = {1, 2, 3, 4};
  // The same object is opened again under another name, so the second record must carry nothing
  // over from the first.
  ASSERT_TRUE(source.Open("", "Xelt_3rd.TSP"));
  ASSERT_TRUE(source.Report(EVENTLOG_INFORMATION_TYPE, 5, 4000, strings, data));
  auto records = capture.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].source, "Asn1");
  EXPECT_EQ(records[0].type, EVENTLOG_ERROR_TYPE);
  EXPECT_EQ(records[0].category, 1);
  EXPECT_EQ(records[0].event_id, 0xC00003E9u);
  EXPECT_TRUE(records[0].strings.empty());
  EXPECT_EQ(records[1].strings, std::vector<std::string>{"StartUp"});
  EXPECT_EQ(records[1].data, (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST(EventLog, RemoteServersAndClosedSourcesWriteNothing) {
  EventLogCaptureForTest capture;
  EventSource source;
  EXPECT_FALSE(source.Open("otherhost", "QVRService"));
  EXPECT_FALSE(source.Report(EVENTLOG_ERROR_TYPE, 1, 1, {}, {}));
  EXPECT_TRUE(capture.Records().empty());
}

TEST(EventLog, SyslogLineNamesSourceCategoryAndIdAndFillsTheMessage) {
  // The registered texts end in a line break, which must not reach the single syslog line; %1
  // takes the record's first string.
  RegisterMessageTable("QVRService",
                       {{{4, "NeedAttention\r\n"}}, {{0xC0000FA7, "Failure: %1\r\n"}}});
  EventRecord record{"QVRService", EVENTLOG_ERROR_TYPE,       4,
                     0xC0000FA7,   {"Handler not installed"}, {}};
  EXPECT_EQ(FormatEventLine(record),
            "QVRService[category 4 \"NeedAttention\"] error id 0xC0000FA7: Failure: Handler not "
            "installed");
  // No table is registered for this source, so the strings are joined with bars and the data is
  // shown in hex. The id 2001 is 0x7D1.
  EventRecord unknown{"Other", EVENTLOG_WARNING_TYPE, 2, 2001, {"a", "b"}, {0xAB}};
  EXPECT_EQ(FormatEventLine(unknown), "Other[category 2] warning id 0x000007D1: a | b [data AB]");
}

TEST(HostAddresses, TestsReplaceTheResolver) {
  FakeHostAddresses fixed{"pbx-pc", {0xC0A80102, 0x0A000001}};
  {
    ScopedHostAddressesForTest use(fixed);
    EXPECT_EQ(CurrentHostAddresses().IPv4Addresses(),
              (std::vector<std::uint32_t>{0xC0A80102, 0x0A000001}));
  }
  // Once the block ends, the lookup must no longer refer to the fake, which dies with this test.
  EXPECT_NE(&CurrentHostAddresses(), &fixed);
  EXPECT_EQ(FormatIPv4(0xC0A80102), "192.168.1.2");
  EXPECT_FALSE(CurrentHostAddresses().HostName().empty());
}

}  // namespace
}  // namespace korvane::platform
