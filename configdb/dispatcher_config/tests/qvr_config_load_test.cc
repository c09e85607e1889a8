// Loading the dispatcher configuration from the database and the registry.
#include <gtest/gtest.h>

#include <filesystem>

#include "korvane/configdb/file_version.h"
#include "korvane/platform/locations.h"
#include "qvr_config_fixture.h"

namespace korvane::configdb {
namespace {

using testing::Ip;

// Each test prepares the database rows, registry values or registered file version first, then
// runs CQVRConfig::Load and compares the object's fields, the rows and the trace with what is
// expected. Rows belong to this PC when their biQVRIPAddress equals the fixture's own address,
// which Own() turns into decimal text for use in SQL. The row with cntBox 0 is the general one,
// and the others are nodes that refer to a [Box] row. Load can be called again on the same object,
// and several tests depend on that to show that older values don't survive.
class LoadTest : public testing::QvrConfigTest {
 protected:
  std::string Own() { return std::to_string(kOwnAddress); }
};

TEST_F(LoadTest, FirstStartCreatesTheGeneralRowWithTheDefaults) {
  // Registered before Load, which puts the version into the row it creates. The row still holds it
  // further down, although the registration is blanked right after the load.
  RegisterFileVersion("QVRService.exe", "4.2.0.17");
  CQVRConfig config;
  config.Load();
  RegisterFileVersion("QVRService.exe", "");

  EXPECT_TRUE(config.bDatabaseRead);
  EXPECT_TRUE(config.bRowCreated);
  EXPECT_FALSE(config.bDatabaseReadOnly);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QVR"), 1);
  // The tail shared by the queries below. Address and cntBox = 0 together pick the general row.
  const std::string row = "FROM QVR WHERE biQVRIPAddress = " + Own() + " AND cntBox = 0";
  EXPECT_EQ(config.cntOwnRow, Scalar("SELECT cntQVR " + row));
  EXPECT_GT(config.cntOwnRow, 0);
  EXPECT_EQ(Scalar("SELECT iLineUsage " + row), 9);
  EXPECT_EQ(Scalar("SELECT iSystem " + row), 5);
  EXPECT_EQ(Text("SELECT sCSTAUser " + row), "AMHOST");
  EXPECT_EQ(Text("SELECT sCSTAPassword " + row), "52419");
  EXPECT_EQ(Text("SELECT sCallNumber " + row), "891");
  EXPECT_EQ(Scalar("SELECT iQVRListenerPort " + row), 7700);
  EXPECT_EQ(Scalar("SELECT iHeartbeatPeriod " + row), 15);
  EXPECT_EQ(Scalar("SELECT iHeartbeatTimeout " + row), 10);
  EXPECT_EQ(Scalar("SELECT iCSTAInvokeTimeout " + row), 120);
  EXPECT_EQ(Text("SELECT sCapiDll " + row), "CAPI2032.DLL");
  EXPECT_EQ(Text("SELECT sVersion " + row), "4.2.0.17");
  EXPECT_EQ(
      CountLines("CConfig:    No entries for this QVR found in the Databse. Creating an entry\n"),
      1);

  // The general row is the one node entry.
  EXPECT_EQ(config.nNodeCount, 1u);
  const auto nodes = config.GetNodes();
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].cntBox, 0);
  EXPECT_EQ(nodes[0].iQVRListenerPort, 7700);

  // A second load finds the row and creates nothing.
  CQVRConfig again;
  // Must find the row by address and cntBox 0; a second insert would raise the count to 2 and
  // change cntOwnRow.
  again.Load();
  EXPECT_FALSE(again.bRowCreated);
  EXPECT_EQ(again.cntOwnRow, config.cntOwnRow);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QVR"), 1);
}

TEST_F(LoadTest, StoredSettingsReplaceTheDefaultsWithoutClamping) {
  // The extra column names and the extra values are two parallel lists, so a setting added to one
  // needs its value at the same place in the other.
  AddQvrRow(kOwnAddress, 0, 7711,
            ", iLineUsage, iSystem, iHeartbeatPeriod, iHeartbeatTimeout, sCSTAUser, "
            "sCSTAPassword, iCSTAInvokeTimeout, bTraceFile, byCapiController, sCapiDll",
            ", 3, 7, 300, 266, 'USR', 'pw', 1, 1, 2, 'libcapi20.so'");
  CQVRConfig config;
  config.Load();
  EXPECT_EQ(config.iLineUsage, 3);
  EXPECT_EQ(config.iSystem, 7);
  // Only eight bits of the stored number are kept: 300 - 256 = 44, and for the timeout below 266 -
  // 256 = 10. Nothing is limited to a range.
  EXPECT_EQ(config.iHeartbeatPeriod, 44);  // the low byte of 300
  EXPECT_EQ(config.iHeartbeatTimeout, 10);
  EXPECT_EQ(config.sCSTAUser, "USR");
  EXPECT_EQ(config.sCSTAPassword, "pw");
  EXPECT_EQ(config.iCSTAInvokeTimeout, 1);
  EXPECT_TRUE(config.bTraceFile);
  EXPECT_EQ(config.byCapiController, 2);
  EXPECT_EQ(config.sCapiDll, "libcapi20.so");
  EXPECT_EQ(config.iQVRListenerPort, 7711);
  EXPECT_FALSE(config.bRowCreated);
}

TEST_F(LoadTest, NodesComeFromTheRowsOfThisPcAndTheirBoxes) {
  const std::int32_t box3 = AddBox(3, "north", "10.1.0.3", 7003);
  const std::int32_t gone = AddBox(4, "gone", "10.1.0.4", 7004, /*deleted=*/true);
  const std::int32_t general = AddQvrRow(kOwnAddress, 0, 7700);
  const std::int32_t n3 = AddQvrRow(kOwnAddress, box3, 8001, ", bTraceFile", ", 1");
  const std::int32_t n4 = AddQvrRow(kOwnAddress, gone, 8002);
  // Uses the same box and port as n3, so only the address can keep it out. The count below is
  // therefore 3: general, n3 and n4.
  AddQvrRow(Ip(10, 9, 9, 9), box3, 8001);  // another dispatcher's row

  CQVRConfig config;
  config.Load();
  ASSERT_EQ(config.nNodeCount, 3u);
  // The map is keyed by cntQVR, the key of the [QVR] row, not by box or node number.
  const CNodeInfo& g = config.m_mapNodes.at(general);
  EXPECT_EQ(g.cntBox, 0);
  EXPECT_EQ(g.iVNode, 0);
  const CNodeInfo& north = config.m_mapNodes.at(n3);
  EXPECT_EQ(north.iVNode, 3);
  EXPECT_EQ(north.sBoxName, "north");
  EXPECT_EQ(north.dwAddress, Ip(10, 1, 0, 3));
  // The two ports have different sources: iIPPort comes from the [Box] row (7003),
  // iQVRListenerPort from the [QVR] row (8001).
  EXPECT_EQ(north.iIPPort, 7003);
  EXPECT_EQ(north.iQVRListenerPort, 8001);
  EXPECT_EQ(north.cntBox, box3);
  EXPECT_TRUE(north.bTraceFile);
  // A deleted [Box] row leaves the node's defaults.
  const CNodeInfo& orphan = config.m_mapNodes.at(n4);
  EXPECT_EQ(orphan.iVNode, 0);
  EXPECT_EQ(orphan.iIPPort, 7001);
  // The link is dropped too: the node holds -1 and not the key of the deleted box, while its
  // listener port still comes from its own row.
  EXPECT_EQ(orphan.cntBox, -1);
  EXPECT_EQ(orphan.iQVRListenerPort, 8002);
}

TEST_F(LoadTest, ApplicationLoginsAreSettingsWithTheirDefaults) {
  CQVRConfig config;
  config.Load();
  EXPECT_EQ(config.loginTSP.sUser, "TAPIHOST");
  EXPECT_EQ(config.loginTSP.sPassword, "5mxQuile");
  EXPECT_EQ(config.loginCSP.sUser, "CSTAHOST");
  EXPECT_EQ(config.loginCSP.sPassword, "8GandruBlotz");
  EXPECT_EQ(config.loginTSP1Line.sUser, "AMHOST");
  EXPECT_EQ(config.loginTSP1Line.sPassword, "52419");

  ASSERT_TRUE(config.WriteRegistryString("TSPLoginPassword", "changed"));
  config.Load();
  EXPECT_EQ(config.loginTSP.sPassword, "changed");
  ASSERT_TRUE(config.DeleteRegistryValue("TSPLoginPassword"));
  // The object still holds the changed password from the load before, so Load has to set the
  // default again when the value is absent, not just leave the field alone.
  config.Load();
  EXPECT_EQ(config.loginTSP.sPassword, "5mxQuile");
}

TEST_F(LoadTest, ThePendingLimitPerClientIsARegistrySettingWithItsDefault) {
  CQVRConfig config;
  config.Load();
  EXPECT_EQ(config.dwMaxPendingPerClient, 300u);

  ASSERT_TRUE(config.WriteRegistryDWORD("MaxPendingPerClient", 40));
  config.Load();
  EXPECT_EQ(config.dwMaxPendingPerClient, 40u);
  // The same number stored as text has the wrong type and counts as absent. The limit goes back to
  // 300 and doesn't stay at the 40 read before.
  ASSERT_TRUE(config.WriteRegistryString("MaxPendingPerClient", "40"));
  config.Load();
  EXPECT_EQ(config.dwMaxPendingPerClient, 300u) << "only a DWORD counts";
  ASSERT_TRUE(config.DeleteRegistryValue("MaxPendingPerClient"));
  config.Load();
  EXPECT_EQ(config.dwMaxPendingPerClient, 300u);
}

TEST_F(LoadTest, VersionIsStampedOnlyWhenItDiffers) {
  const std::int32_t general = AddQvrRow(kOwnAddress, 0, 7700, ", sVersion", ", '1.0'");
  // Zero serves as a marker: if the load wrote the row, the modification time would no longer be
  // 0.
  db.Execute("UPDATE QVR SET dtLastLocalModified = 0");
  RegisterFileVersion("QVRService.exe", "1.0");
  {
    CQVRConfig config;
    config.Load();
    EXPECT_EQ(config.cntOwnRow, general);
  }
  EXPECT_EQ(Scalar("SELECT dtLastLocalModified FROM QVR"), 0);  // not written
  // Now the registered version differs from the stored 1.0, so the next load has to write the row.
  RegisterFileVersion("QVRService.exe", "1.1");
  {
    CQVRConfig config;
    config.Load();
  }
  RegisterFileVersion("QVRService.exe", "");
  EXPECT_EQ(Text("SELECT sVersion FROM QVR"), "1.1");
}

TEST_F(LoadTest, DatabaseThatCannotBeOpenedIsReportedAndLoadGoesOn) {
  // The fixture's own connection is closed before its file is replaced.
  db.Close();
  const auto file = DatabaseFilePath();
  std::filesystem::remove(file);
  // Opening a directory as a database file fails whatever rights the user has, so the test also
  // works as root.
  std::filesystem::create_directories(file);  // a directory where the file should be

  CQVRConfig config;
  // Load returns true even here. A caller learns from bDatabaseRead whether the settings came from
  // the database.
  EXPECT_TRUE(config.Load());
  EXPECT_FALSE(config.bDatabaseRead);
  EXPECT_TRUE(config.bDatabaseReadOnly);
  const auto records = events.Records();
  ASSERT_FALSE(records.empty());
  for (const auto& record : records) {
    EXPECT_EQ(record.source, "QVRService");
    EXPECT_EQ(record.type, platform::EVENTLOG_ERROR_TYPE);
    EXPECT_EQ(record.category, 6);
    EXPECT_EQ(record.event_id, 0xC0000FA1u);
    ASSERT_EQ(record.strings.size(), 1u);
  }
  EXPECT_EQ(CountLines("CConfig:    < Load\n"), 1);
  int errorLines = 0;
  for (const auto& line : trace.Lines()) {
    // rfind with position 0 matches only at the start of the line, so this counts lines with that
    // prefix.
    errorLines += line.rfind("QVR Config: Error loading data: ", 0) == 0 ? 1 : 0;
  }
  EXPECT_GE(errorLines, 1);
}

}  // namespace
}  // namespace korvane::configdb
