// The provider's event reports and the registration of its event source.
#include "korvane/provider/event_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "korvane/platform/registry.h"
#include "provider_core_fixture.h"

namespace korvane::provider {
namespace {

class EventLogTest : public ProviderCoreTest {};

TEST_F(EventLogTest, AnEventWithItsDataAlsoForAnUnregisteredSource) {
  // No AddEventSource: the writer never checks the registration.
  const std::vector<std::uint32_t> callStates(152, 0x100);
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_ERROR_TYPE, 28, 1041,
                "for DeviceID = \"1234\"", 608, callStates.data());
  const auto records = events_.Records();
  ASSERT_EQ(records.size(), 1u);
  const platform::EventRecord& record = records[0];
  EXPECT_EQ(record.source, "Xelt_3rd.TSP");
  EXPECT_EQ(record.type, platform::EVENTLOG_ERROR_TYPE);
  EXPECT_EQ(record.category, 28);
  EXPECT_EQ(record.event_id, 1041u);
  EXPECT_EQ(record.strings, (std::vector<std::string>{"for DeviceID = \"1234\""}));
  // The size argument counts octets, not elements: 152 values of four octets make 608.
  ASSERT_EQ(record.data.size(), 608u);
  // 0x100 is stored lowest octet first as 00 01 00 00, so the 1 is at index 1.
  EXPECT_EQ(record.data[1], 0x01);
  // The message table gives the system log its texts.
  const std::string line = platform::FormatEventLine(record);
  EXPECT_NE(line.find("\"Resource unavailable\""), std::string::npos) << line;
  // The string given with the event is inserted into the middle of the message text, so it has to
  // read as part of a sentence.
  EXPECT_NE(line.find("MAX_CALLS exceeded for DeviceID = \"1234\". This is"), std::string::npos);
}

// Raw data needs both a pointer and a size: the first event has only the pointer, the second only
// the size, and both are written without data. A null text is stored as one empty string, so the
// record still has its string. WriteEventLogDword supplies pointer and size itself and stores 3 as
// 03 00 00 00.
TEST_F(EventLogTest, RawDataOnlyWithASize) {
  const std::uint32_t switchId = 3;
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_WARNING_TYPE, 1, 2004, nullptr, 0,
                &switchId);
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_WARNING_TYPE, 1, 2004, "", 4,
                nullptr);
  WriteEventLogDword(platform::EVENTLOG_WARNING_TYPE, 1, 2004, "", switchId);
  const auto records = events_.Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_TRUE(records[0].data.empty());
  EXPECT_EQ(records[0].strings, (std::vector<std::string>{""}));
  EXPECT_TRUE(records[1].data.empty());
  EXPECT_EQ(records[2].data, (std::vector<std::uint8_t>{3, 0, 0, 0}));
}

// Only a null server name is used for local events in these tests; a named host drops the event
// instead of writing it to the local log.
TEST_F(EventLogTest, ARemoteServerWritesNothing) {
  WriteEventLog("otherhost", kEventSourceName, platform::EVENTLOG_ERROR_TYPE, 1, 1001, "", 0,
                nullptr);
  EXPECT_TRUE(events_.Records().empty());
}

TEST_F(EventLogTest, SourceRegistrationInTheRegistryFile) {
  const std::string key = std::string(platform::kEventLogApplicationKey) + "\\Xelt_3rd.TSP";
  ASSERT_TRUE(AddEventSource(kEventSourceName, "/opt/korvane/lib/libxelt3rd.so", 7));

  // Reading the file itself shows that the key was stored on disk; the queries further down go
  // through the registry interface.
  std::ifstream file(platform::RegistryFileOf(platform::HKEY_LOCAL_MACHINE));
  std::stringstream stored;
  stored << file.rdbuf();
  EXPECT_NE(stored.str().find("[HKEY_LOCAL_MACHINE\\" + key + "]"), std::string::npos)
      << stored.str();
  platform::RegKey source;
  ASSERT_EQ(
      platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE, key, platform::RegAccess::Read, &source),
      platform::ERROR_SUCCESS);
  platform::RegValue value;
  // One library serves both the event texts and the category texts, so both values hold the same
  // path.
  for (const char* name : {"EventMessageFile", "CategoryMessageFile"}) {
    ASSERT_EQ(source.QueryValue(name, &value), platform::ERROR_SUCCESS) << name;
    EXPECT_EQ(value.type, platform::REG_EXPAND_SZ);
    // The stored data includes the closing zero, which AsString leaves out of the text it returns.
    EXPECT_EQ(value.data.back(), 0) << "with its terminator";
    EXPECT_EQ(value.AsString(), "/opt/korvane/lib/libxelt3rd.so");
  }
  std::uint32_t number = 0;
  ASSERT_EQ(source.QueryDword("CategoryCount", &number), platform::ERROR_SUCCESS);
  // The count of 29 is not an argument of AddEventSource, while the 7 checked below is the last
  // argument passed through. Category 28, used with event 1041, lies within this count.
  EXPECT_EQ(number, 29u);
  ASSERT_EQ(source.QueryDword("TypesSupported", &number), platform::ERROR_SUCCESS);
  EXPECT_EQ(number, 7u);

  EXPECT_TRUE(RemoveEventSource(kEventSourceName));
  EXPECT_EQ(
      platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE, key, platform::RegAccess::Read, &source),
      platform::ERROR_FILE_NOT_FOUND);
}

// The first removal fails because no source has been added and the application key does not exist
// yet. Adding "Other" creates that key along the way. An empty name is refused on both paths,
// since the key path would then end at the application key shared by all sources; the last check
// confirms that it survives.
TEST_F(EventLogTest, RemovalNeedsTheApplicationKey) {
  EXPECT_FALSE(RemoveEventSource(kEventSourceName));
  EXPECT_FALSE(AddEventSource("", "/x", 7));
  ASSERT_TRUE(AddEventSource("Other", "/x", 7));
  EXPECT_FALSE(RemoveEventSource(""));
  platform::RegKey application;
  EXPECT_EQ(platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE, platform::kEventLogApplicationKey,
                                   platform::RegAccess::Read, &application),
            platform::ERROR_SUCCESS);
}

}  // namespace
}  // namespace korvane::provider
