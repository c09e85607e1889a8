// The dispatcher's event log: source, categories, message texts and the source's key.
#include "korvane/dispatcher/service_event.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "korvane/dispatcher/message_table.h"
#include "korvane/dispatcher/service_event_echo.h"
#include "korvane/platform/event_log.h"
#include "korvane/platform/registry.h"
#include "korvane/testing/temp_root.h"

namespace korvane::dispatcher {
namespace {

using platform::EventLogCaptureForTest;

// Follows one entry through LogServiceEvent and ReportEventWithUserSid to the record that the
// capture holds.
TEST(ServiceEventTest, WritesOneEntryUnderTheServiceSourceWithItsText) {
  EventLogCaptureForTest capture;
  EXPECT_EQ(LogServiceEvent(platform::EVENTLOG_WARNING_TYPE, kCategoryNeedAttention,
                            kEventHeartbeatTimeout, "HeartbeatTimeout"),
            1);

  const auto records = capture.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].source, "QVRService");
  EXPECT_EQ(records[0].type, platform::EVENTLOG_WARNING_TYPE);
  // Category and id are given as numbers, not by their constants, so that renumbering a constant
  // fails here.
  EXPECT_EQ(records[0].category, 4);
  EXPECT_EQ(records[0].event_id, 0x80000BBAu);
  EXPECT_EQ(records[0].strings, std::vector<std::string>{"HeartbeatTimeout"});
  // The formatted line joins the record with the registered table: the category's name stands
  // beside its number, the string takes the place of %1, and the newline that ends the table's
  // text is gone.
  EXPECT_EQ(platform::FormatEventLine(records[0]),
            "QVRService[category 4 \"NeedAttention\"] warning id 0x80000BBA: "
            "Heartbeat timeout: HeartbeatTimeout");
}

// The text carries marks of its own. Expanding the inserted string a second time would replace its
// %1, and treating it as a printf format would consume %s; the expected line keeps both.
TEST(ServiceEventTest, TextWithPercentSignsIsCarriedAsItStands) {
  EventLogCaptureForTest capture;
  LogServiceEvent(platform::EVENTLOG_ERROR_TYPE, kCategoryConfiguration, kEventConfigurationData,
                  "100% %1 %s");
  const auto records = capture.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(platform::FormatEventLine(records[0]),
            "QVRService[category 6 \"Configuration\"] error id 0xC0000FA1: "
            "Configuration-Data: 100% %1 %s");
}

// A new category has to be added here, in ServiceMessageTable and in the CategoryCount that
// RegisterEventLogSource writes.
TEST(ServiceEventTest, TableHoldsTheSixCategoriesAndEveryMessageWithOneInsertion) {
  const platform::MessageTable table = ServiceMessageTable();
  const std::map<std::uint16_t, std::string> categories = {
      {1, "Service"},       {2, "Activity"}, {3, "Performance"},
      {4, "NeedAttention"}, {5, "Link"},     {6, "Configuration"}};
  EXPECT_EQ(table.categories, categories);
  // Also catches two message constants with the same id, since the table would then hold fewer
  // entries than its list has lines.
  EXPECT_EQ(table.messages.size(), 22u);
  for (const auto& [id, text] : table.messages) {
    // The id is printed in hex on failure, because the loop alone would not show which message
    // broke the rule.
    EXPECT_NE(text.find("%1"), std::string::npos) << std::hex << id;
    EXPECT_EQ(text.back(), '\n') << std::hex << id;
  }
  EXPECT_EQ(table.messages.at(kEventText), "%1\n");
  // The leading blank is part of the text and is pinned here.
  EXPECT_EQ(table.messages.at(kEventAllClientsDisconnected), " %1 All clients disconnected\n");
  EXPECT_EQ(table.messages.at(kEventListenFailed), "Listing on listenport failed %1\n");
}

// Both calls fail when the source is opened, one for the server name and one for the empty source.
// The empty capture shows that nothing was recorded on the way to the 0.
TEST(ServiceEventTest, RemoteServerOrMissingSourceWritesNothing) {
  EventLogCaptureForTest capture;
  const std::string strings[] = {"x"};
  EXPECT_EQ(ReportEventWithUserSid("otherhost", "QVRService", platform::EVENTLOG_ERROR_TYPE, 1,
                                   kEventFailure, strings),
            0);
  EXPECT_EQ(
      ReportEventWithUserSid(nullptr, "", platform::EVENTLOG_ERROR_TYPE, 1, kEventFailure, strings),
      0);
  EXPECT_TRUE(capture.Records().empty());
}

TEST(ServiceEventTest, RegistersTheSourceKey) {
  using namespace korvane::platform;
  ASSERT_TRUE(RegisterEventLogSource("QVRService", "/opt/korvane/bin/QVRService.exe", 7));

  RegKey key;
  // The path is spelled out in full, so a change to kEventLogApplicationKey shows up here.
  ASSERT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE,
                         "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\QVRService",
                         RegAccess::Read, &key),
            ERROR_SUCCESS);
  for (const char* name : {"EventMessageFile", "CategoryMessageFile"}) {
    RegValue value;
    ASSERT_EQ(key.QueryValue(name, &value), ERROR_SUCCESS) << name;
    // The type matters as well as the text: REG_EXPAND_SZ lets a path contain environment
    // variables that the reader expands.
    EXPECT_EQ(value.type, REG_EXPAND_SZ) << name;
    EXPECT_EQ(value.AsString(), "/opt/korvane/bin/QVRService.exe") << name;
  }
  std::uint32_t count = 0;
  std::uint32_t types = 0;
  EXPECT_EQ(key.QueryDword("CategoryCount", &count), ERROR_SUCCESS);
  EXPECT_EQ(key.QueryDword("TypesSupported", &types), ERROR_SUCCESS);
  EXPECT_EQ(count, 6u);
  EXPECT_EQ(types, 7u);
}

// A name with a backslash and an empty name are both refused; the empty one would otherwise
// address the Application key itself.
TEST(ServiceEventTest, SourceNameCannotReachAnotherKey) {
  EXPECT_FALSE(RegisterEventLogSource("..\\Other", "file", 7));
  EXPECT_FALSE(RegisterEventLogSource("", "file", 7));
}

// Standard error goes to a file of the test root while the object lives.
class StandardErrorToFile {
 public:
  // Works on the descriptor, not on std::cerr, because the echo writes to STDERR_FILENO directly.
  explicit StandardErrorToFile(std::filesystem::path file) : file_(std::move(file)) {
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The copy is taken before dup2 replaces the descriptor; without it the destructor would have
    // nothing to restore.
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  ~StandardErrorToFile() {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  // Can be read while the redirection is still in place: the echo uses write, so no text waits in
  // a buffer of the process.
  std::string Text() const {
    std::ifstream in(file_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path file_;
  int saved_;
};

// Logs before, during and after the echo, and compares the whole file, so a line from either outer
// entry would fail the test.
TEST(ServiceEventTest, EchoCopiesEveryEntryToStandardErrorOnlyWhileOn) {
  EventLogCaptureForTest capture;
  StandardErrorToFile standardError(korvane::testing::CurrentTestRoot() / "stderr");
  LogServiceEvent(platform::EVENTLOG_SUCCESS, kCategoryService, kEventText, "before");
  SetServiceEventEcho(true);
  LogServiceEvent(platform::EVENTLOG_SUCCESS, kCategoryService, kEventStopped, "Service stopped");
  // The switch is shared by the process, so leaving it on would let later tests write to standard
  // error.
  SetServiceEventEcho(false);
  LogServiceEvent(platform::EVENTLOG_SUCCESS, kCategoryService, kEventText, "after");

  EXPECT_EQ(standardError.Text(),
            "QVRService[category 1 \"Service\"] success id 0x000003E9: "
            "QVR has been stopped: Service stopped\n");
  // The log receives all three entries, whatever the echo's state.
  EXPECT_EQ(capture.Records().size(), 3u);
}

}  // namespace
}  // namespace korvane::dispatcher
