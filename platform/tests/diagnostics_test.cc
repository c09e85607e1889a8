#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "korvane/platform/event_log.h"
#include "korvane/platform/fake_host_addresses.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/platform/locations.h"
#include "korvane/platform/trace.h"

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
  RegisterMessageTable("QVRService",
                       {{{4, "NeedAttention\r\n"}}, {{0xC0000FA7, "Failure: %1\r\n"}}});
  EventRecord record{"QVRService", EVENTLOG_ERROR_TYPE,       4,
                     0xC0000FA7,   {"Handler not installed"}, {}};
  EXPECT_EQ(FormatEventLine(record),
            "QVRService[category 4 \"NeedAttention\"] error id 0xC0000FA7: Failure: Handler not "
            "installed");
  EventRecord unknown{"Other", EVENTLOG_WARNING_TYPE, 2, 2001, {"a", "b"}, {0xAB}};
  EXPECT_EQ(FormatEventLine(unknown), "Other[category 2] warning id 0x000007D1: a | b [data AB]");
}

TEST(Trace, WritesWholeLinesOnlyFromSeveralThreads) {
  TraceCaptureForTest capture;
  auto writer = [](char tag) {
    return [tag] {
      for (int i = 0; i < 200; ++i) {
        OutputDebugString(std::string(1, tag));
        OutputDebugString(": part one, ");
        OutputDebugString("part two\n");
      }
    };
  };
  std::thread a(writer('A'));
  std::thread b(writer('B'));
  a.join();
  b.join();
  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 400u);
  for (const std::string& line : lines) {
    EXPECT_TRUE(line == "A: part one, part two\n" || line == "B: part one, part two\n") << line;
  }
}

TEST(Trace, SplitsTextAtLineBreaksAndFlushesTheRest) {
  TraceCaptureForTest capture;
  OutputDebugString("\n\nXelt_3rd.TSP: StartUp\n\nunfinished");
  FlushTrace();
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"\n", "\n", "Xelt_3rd.TSP: StartUp\n", "\n",
                                                       "unfinished\n"}));
}

TEST(Trace, GoesToTheFileNamedInTheSettings) {
  std::filesystem::path file = RootDirectory() / "trace.log";
  setenv("KORVANE_TRACE_FILE", file.c_str(), 1);
  OutputDebugString("QVR.Node: 1 Munich: up\n");
  setenv("KORVANE_TRACE_FILE", "stderr", 1);
  std::string line;
  std::getline(std::ifstream(file), line);
  EXPECT_EQ(line, "QVR.Node: 1 Munich: up");
}

// What the traces write to standard error meanwhile, with the setting as given.
std::string StandardErrorOfTrace(const char* setting) {
  const std::filesystem::path file = RootDirectory() / "stderr.txt";
  const int saved = ::dup(STDERR_FILENO);
  const int redirected = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ::dup2(redirected, STDERR_FILENO);
  ::close(redirected);
  if (setting != nullptr) {
    setenv("KORVANE_TRACE_FILE", setting, 1);
  } else {
    unsetenv("KORVANE_TRACE_FILE");
  }
  OutputDebugString("Xelt_3rd: started\n");
  setenv("KORVANE_TRACE_FILE", "stderr", 1);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::string text;
  std::getline(std::ifstream(file), text);
  return text;
}

// Unasked, traces never reach a terminal: they go to the system log.
TEST(Trace, GoesToStandardErrorOnlyWhenAskedFor) {
  EXPECT_EQ(StandardErrorOfTrace("stderr"), "Xelt_3rd: started");
  EXPECT_EQ(StandardErrorOfTrace(nullptr), "");
}

TEST(HostAddresses, TestsReplaceTheResolver) {
  FakeHostAddresses fixed{"pbx-pc", {0xC0A80102, 0x0A000001}};
  {
    ScopedHostAddressesForTest use(fixed);
    EXPECT_EQ(CurrentHostAddresses().IPv4Addresses(),
              (std::vector<std::uint32_t>{0xC0A80102, 0x0A000001}));
  }
  EXPECT_NE(&CurrentHostAddresses(), &fixed);
  EXPECT_EQ(FormatIPv4(0xC0A80102), "192.168.1.2");
  EXPECT_FALSE(CurrentHostAddresses().HostName().empty());
}

}  // namespace
}  // namespace korvane::platform
