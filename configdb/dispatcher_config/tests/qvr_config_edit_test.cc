// Database operations of the editors, and the road of the configuration's events.
#include <gtest/gtest.h>

#include <filesystem>

#include "korvane/dispatcher_config/service_event_writer.h"
#include "qvr_config_fixture.h"

namespace korvane::configdb {
namespace {

// Checks the editors' operations, which work on the database without a Load before them, and the
// way events take to an installed writer. The fixture's own connection prepares the rows and reads
// the results back.
class EditTest : public testing::QvrConfigTest {};

TEST_F(EditTest, DatabaseVersionShowsCommas) {
  CQVRConfig config;
  db.Execute("DELETE FROM INI WHERE sItem = 'DBVersion'");
  EXPECT_EQ(config.GetDBVersion(), "");
  db.Execute(
      "INSERT INTO INI (sAppId, sTopic, sItem, sTxt) VALUES ('Global', 'System', 'DBVersion', "
      "'1.2.3')");
  EXPECT_EQ(config.GetDBVersion(), "1,2,3");
}

TEST_F(EditTest, ChangeLineNameFindsExtensionsThenGroups) {
  AddExtension("201");
  db.Execute("INSERT INTO ExtensionGroup (sExtensionId, bFlagDelete) VALUES ('it''s 5', 0)");
  CQVRConfig config;
  EXPECT_TRUE(config.ChangeLineName("201", "Reception"));
  EXPECT_EQ(Text("SELECT sName FROM Extension WHERE sExtensionId = '201'"), "Reception");
  EXPECT_TRUE(config.ChangeLineName("it's 5", "Sales"));
  EXPECT_EQ(Text("SELECT sName FROM ExtensionGroup WHERE sExtensionId = 'it''s 5'"), "Sales");
  // The id is compared as plain text. Were it pasted into the statement, OR 1=1 would match all
  // rows and the count below would not be 0.
  EXPECT_FALSE(config.ChangeLineName("' OR 1=1 --", "x"));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Extension WHERE sName = 'x'"), 0);
}

// The writer is installed as a plain function pointer, which carries no state, so the count has to
// live outside it.
int capturedCount = 0;
int CountingWriter(std::uint16_t, std::uint16_t category, std::uint32_t id, std::string_view) {
  capturedCount += category == 6 && id == 0xC0000FA1 ? 1 : 0;
  return 1;
}

TEST_F(EditTest, InstalledWriterReceivesTheConfigurationsEvents) {
  db.Close();
  std::filesystem::remove(DatabaseFilePath());
  // A folder in place of the database file makes opening it fail, and that failure raises the
  // event the writer counts.
  std::filesystem::create_directories(DatabaseFilePath());
  SetServiceEventWriter(&CountingWriter);
  CQVRConfig config;
  config.Load();
  // Taken out before the checks, so that later tests do not run with this writer.
  SetServiceEventWriter(nullptr);
  EXPECT_GE(capturedCount, 1);
  // The installed writer takes the place of the event log, so the capture stays empty.
  EXPECT_TRUE(events.Records().empty());
}

}  // namespace
}  // namespace korvane::configdb
