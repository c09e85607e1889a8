// qvrservice as the real program in the test's root, in the foreground: a configuration
// database it cannot take (missing, empty, no database, no tables) and a client port that
// a first dispatcher holds each end the run with an event-log line on standard error that
// says what is wrong, and a non-zero status; the database is never made or filled by it.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "korvane/configdb/database.h"
#include "korvane/configdb/database_location.h"
#include "korvane/dispatcher_config_testing/dispatcher_database.h"
#include "korvane/process_testing/child_process.h"
#include "korvane/process_testing/free_port.h"
#include "korvane/testing/temp_root.h"

namespace korvane::dispatcher {
namespace {

namespace fs = std::filesystem;

constexpr int kConfigurationUnreadable = 13;

class ConfigurationProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(testing::RunChild({KORVANE_REGSVR, KORVANE_ASN1_MODULE_PATH}, output), 0)
        << testing::ReadWholeFile(output);
    ASSERT_EQ(testing::RunChild({KORVANE_QVRSERVICE, "-RegServer"}, output), 0)
        << testing::ReadWholeFile(output);
  }
  std::string Output() const { return testing::ReadWholeFile(output); }

  const fs::path output = testing::CurrentTestRoot() / "qvrservice.out";
  const fs::path file = configdb::DatabaseFilePath();
};

struct BadDatabase {
  const char* name;
  std::function<void(const fs::path&)> make;
  const char* reason;
};

TEST_F(ConfigurationProcessTest, ADatabaseThatCannotBeTakenEndsTheRunWithItsReason) {
  const BadDatabase cases[] = {
      {"missing", [](const fs::path&) {}, "does not exist"},
      {"empty", [](const fs::path& f) { std::ofstream(f).close(); }, "is empty (0 bytes)"},
      {"no database", [](const fs::path& f) { std::ofstream(f) << "not a database, just text"; },
       "cannot be read: file is not a database"},
      {"no tables",
       [](const fs::path& f) {
         std::ofstream(f).close();
         configdb::CDatabase other;
         other.OpenFile(f, configdb::CDatabase::openExisting);
         other.Execute("CREATE TABLE Other (a TEXT)");
       },
       "holds no configuration tables"},
  };
  for (const BadDatabase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    fs::create_directories(file.parent_path());
    c.make(file);
    const auto sizeBefore = fs::exists(file) ? fs::file_size(file) : 0;
    fs::remove(output);
    EXPECT_EQ(testing::RunChild({KORVANE_QVRSERVICE}, output), kConfigurationUnreadable)
        << Output();
    const std::string line = "the configuration database " + file.string() + " " + c.reason;
    EXPECT_NE(Output().find(line), std::string::npos) << Output();
    EXPECT_NE(Output().find("QVRService[category 6 \"Configuration\"] error id 0xC0000FA1"),
              std::string::npos)
        << Output();
    EXPECT_EQ(fs::exists(file), std::string(c.name) != "missing") << "never made";
    if (fs::exists(file)) {
      EXPECT_EQ(fs::file_size(file), sizeBefore) << "never filled";
    }
  }
}

// A second dispatcher finds its client port taken: it says so and ends; the first one
// serves on.
TEST_F(ConfigurationProcessTest, ASecondDispatcherOnATakenPortEndsWithTheListenFailure) {
  const std::uint16_t port = testing::FreeLoopbackPort();
  ASSERT_NE(port, 0);
  {
    testing::DispatcherDatabase database(testing::DispatcherProcessAddress());
    database.SetSetting("iSystem", std::int64_t{2});
    database.SetSetting("iLineUsage", std::int64_t{9});
    database.AddNode(11, "Alpha", "127.0.0.1", testing::FreeLoopbackPort(), port);
  }
  testing::ChildProcess first({KORVANE_QVRSERVICE}, output);
  ASSERT_TRUE(testing::WaitForText(output, "Create Listen-Port OK")) << Output();

  const fs::path secondOutput = testing::CurrentTestRoot() / "second.out";
  const int status = testing::RunChild({KORVANE_QVRSERVICE}, secondOutput);
  const std::string second = testing::ReadWholeFile(secondOutput);
  EXPECT_NE(status, 0) << second;
  EXPECT_NE(status, testing::kChildHung) << "it ends by itself";
  EXPECT_NE(second.find("Node: 11 Alpha: : Create one Listen-Port failed"), std::string::npos)
      << second;
  EXPECT_NE(second.find("QVR for Node: 11 Alpha: could not be started successfully"),
            std::string::npos)
      << second;

  ASSERT_TRUE(first.Signal(SIGTERM));
  EXPECT_EQ(first.Wait(), 0) << "the first one served on until its stop";
}

}  // namespace
}  // namespace korvane::dispatcher
