// Client address lists and single-line clients.
#include <gtest/gtest.h>

#include <stdexcept>

#include "qvr_config_fixture.h"

namespace korvane::configdb {
namespace {

using testing::Ip;

// Fills the client tables and checks the address and device tests that Load prepares, then the
// editing of the single-line list in memory. The tests answer from what the last Load read, so a
// change in a table shows only after the next one. Rows flagged as deleted are left out, and a
// single line also drops out when its extension is flagged. SetUp gives this PC its own [QVR] row
// before each test.
class ClientListTest : public testing::QvrConfigTest {
 protected:
  void SetUp() override {
    // Must come first: it opens the database that AddQvrRow writes to.
    QvrConfigTest::SetUp();
    AddQvrRow(kOwnAddress, 0, 7700);
  }
  void AddProvider(std::uint32_t address, bool deleted = false) {
    // A double holds each 32-bit address exactly, including those above the range of a signed
    // 32-bit integer such as 192.168.0.5.
    db.Execute("INSERT INTO TSP (biTSPIPAddress, bFlagDelete) VALUES (?, ?)",
               {static_cast<double>(address), std::int64_t{deleted ? 1 : 0}});
  }
  void AddApplication(std::uint32_t address) {
    db.Execute("INSERT INTO ZIV (biCSPIPAddress, bFlagDelete) VALUES (?, 0)",
               {static_cast<double>(address)});
  }
};

TEST_F(ClientListTest, AddressTestsAnswerOnlyForConfiguredAddresses) {
  AddProvider(Ip(192, 168, 0, 5));
  AddProvider(Ip(192, 168, 0, 6), /*deleted=*/true);
  AddApplication(Ip(10, 0, 0, 9));
  CQVRConfig config;
  EXPECT_FALSE(config.IsTSPAddress(Ip(192, 168, 0, 5)));  // nothing loaded yet
  config.Load();
  EXPECT_TRUE(config.IsTSPAddress(Ip(192, 168, 0, 5)));
  // A deleted provider, a neighbour that was never configured, an address known only as an
  // application, and zero.
  for (std::uint32_t other : {Ip(192, 168, 0, 6), Ip(192, 168, 0, 4), Ip(10, 0, 0, 9), 0u}) {
    EXPECT_FALSE(config.IsTSPAddress(other)) << other;
  }
  EXPECT_TRUE(config.IsCSPAddress(Ip(10, 0, 0, 9)));
  EXPECT_FALSE(config.IsCSPAddress(Ip(192, 168, 0, 5)));
}

TEST_F(ClientListTest, TwoLinesOfOneAddressGiveOneMapEntryAndTwoListEntries) {
  const std::uint32_t pc = Ip(10, 0, 0, 50);
  AddSingleLine(pc, AddExtension("201"), "first");
  AddSingleLine(pc, AddExtension("202"), "second");
  AddSingleLine(Ip(10, 0, 0, 51), AddExtension("203", /*deleted=*/true), "gone");

  CQVRConfig config;
  config.Load();
  // The map is keyed by address, so the later row replaces "201" with "202", while the list keeps
  // both lines in row order.
  ASSERT_EQ(config.m_mapSingleLineAddresses.size(), 1u);
  EXPECT_EQ(config.m_mapSingleLineAddresses.at(pc), "202");
  ASSERT_EQ(config.m_arrSingleLine.size(), 2u);
  EXPECT_EQ(config.m_arrSingleLine[0].sTxt, "first");
  EXPECT_GT(config.m_arrSingleLine[0].cntTSP1Line, 0);
  EXPECT_TRUE(config.IsTSP1LineAddress(pc));
  EXPECT_FALSE(config.IsTSP1LineAddress(Ip(10, 0, 0, 51)));  // its extension is deleted
  // Still true although the map now names "202" for this address, so the device test cannot rest
  // on the map alone.
  EXPECT_TRUE(config.IsTSP1LineDevice("201", pc));
  EXPECT_TRUE(config.IsTSP1LineDevice("202", pc));
  EXPECT_FALSE(config.IsTSP1LineDevice("203", Ip(10, 0, 0, 51)));
  EXPECT_FALSE(config.IsTSP1LineDevice("201", Ip(10, 0, 0, 51)));
  EXPECT_FALSE(config.IsTSP1LineDevice("", pc));
}

TEST_F(ClientListTest, DeviceTestIsCaseSensitive) {
  const std::uint32_t pc = Ip(10, 0, 0, 50);
  AddSingleLine(pc, AddExtension("Ab12"), "");
  CQVRConfig config;
  config.Load();
  EXPECT_TRUE(config.IsTSP1LineDevice("Ab12", pc));
  EXPECT_FALSE(config.IsTSP1LineDevice("ab12", pc));
}

TEST_F(ClientListTest, ReloadForgetsRevokedClientsAndHoldsEachRowOnce) {
  AddProvider(Ip(192, 168, 0, 5));
  AddApplication(Ip(10, 0, 0, 9));
  const std::int32_t line = AddSingleLine(Ip(10, 0, 0, 50), AddExtension("201"), "");
  CQVRConfig config;
  config.Load();
  // A second Load with nothing changed must replace the lists. If it appended, the single line
  // would be there twice.
  config.Load();
  EXPECT_EQ(config.m_arrSingleLine.size(), 1u);

  db.Execute("UPDATE TSP SET bFlagDelete = 1");
  db.Execute("UPDATE ZIV SET bFlagDelete = 1");
  db.Execute("UPDATE TSP1Line SET bFlagDelete = 1 WHERE cntTSP1Line = ?", {std::int64_t{line}});
  config.Load();
  EXPECT_FALSE(config.IsTSPAddress(Ip(192, 168, 0, 5)));
  EXPECT_FALSE(config.IsCSPAddress(Ip(10, 0, 0, 9)));
  EXPECT_FALSE(config.IsTSP1LineAddress(Ip(10, 0, 0, 50)));
  EXPECT_TRUE(config.m_arrSingleLine.empty());
}

TEST_F(ClientListTest, EditingTheListInMemory) {
  CQVRConfig config;
  FwIPEntry client;
  client.dwAddress = Ip(10, 0, 0, 60);
  client.sExtensionId = "301";
  client.sTxt = "desk";
  client.cntTSP1Line = 77;  // not taken from the record
  const std::size_t index = config.AddFirewallEntry(client);
  EXPECT_EQ(index, 0u);
  // A new entry is marked as added but not as modified, and its key stays 0 whatever the caller's
  // record says.
  EXPECT_TRUE(config.m_arrSingleLine[0].bAdded);
  EXPECT_FALSE(config.m_arrSingleLine[0].bModified);
  EXPECT_EQ(config.m_arrSingleLine[0].cntTSP1Line, 0);

  const FwIPEntry read = config.GetFirewallEntry(0);
  EXPECT_EQ(read.sExtensionId, "301");
  // The list's own bAdded mark is not handed out with the record.
  EXPECT_FALSE(read.bAdded);
  // Reading accepts the index just past the last entry, here 1 with one entry held.
  // SetFirewallEntry and RemoveFirewallEntry refuse that same index.
  EXPECT_EQ(config.GetFirewallEntry(1), FwIPEntry()) << "at the end: an empty record";
  EXPECT_THROW(config.GetFirewallEntry(-1), std::invalid_argument);

  client.sTxt = "other desk";
  config.SetFirewallEntry(0, client);
  EXPECT_THROW(config.SetFirewallEntry(1, client), std::invalid_argument);
  EXPECT_THROW(config.SetFirewallEntry(-1, client), std::invalid_argument);
  // Changing an entry that is still new keeps both marks, so it can be told from a changed entry
  // that was not added in memory.
  EXPECT_TRUE(config.m_arrSingleLine[0].bModified);
  EXPECT_TRUE(config.m_arrSingleLine[0].bAdded);
  EXPECT_EQ(config.m_arrSingleLine[0].sTxt, "other desk");

  EXPECT_THROW(config.RemoveFirewallEntry(1), std::invalid_argument);
  EXPECT_THROW(config.RemoveFirewallEntry(-1), std::invalid_argument);
  config.RemoveFirewallEntry(0);  // never stored: nothing to delete later
  EXPECT_TRUE(config.m_arrSingleLine.empty());
  EXPECT_TRUE(config.m_arrRemovedSingleLine.empty());
}

}  // namespace
}  // namespace korvane::configdb
