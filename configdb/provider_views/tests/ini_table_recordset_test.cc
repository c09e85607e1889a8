// The [INI] record set reads the configuration manager's flag by its three-part address.
#include "korvane/provider_views/ini_table_recordset.h"

#include <gtest/gtest.h>

#include "korvane/configdb/configdb.h"

namespace korvane::configdb {
namespace {

constexpr const char* kGotQuombData =
    "sAppId='Global' AND sTopic='System' AND sItem='GotQuombData'";

TEST(IniTableRecordsetTest, ReadsTheItemByItsAddressAndAddsNothing) {
  CDatabase db;
  db.OpenEx(DefaultConnectString());
  db.Execute(
      "INSERT INTO INI (sAppId, sTopic, sItem, sTxt) VALUES ('Global', 'System', "
      "'GotQuombData', '0'), ('Global', 'Other', 'GotQuombData', '1')");
  CIniTableRecordset ini(&db);
  ini.m_strFilter = kGotQuombData;
  ini.Open();
  EXPECT_EQ(ini.m_strFilter, kGotQuombData);
  ASSERT_EQ(ini.GetRecordCount(), 1);
  EXPECT_EQ(ini.sTxt, "0");
  EXPECT_EQ(ini.sTopic, "System");

  db.Execute("UPDATE INI SET sTxt = '1' WHERE sItem = 'GotQuombData'");
  ini.Requery();
  EXPECT_EQ(ini.sTxt, "1");
}

TEST(IniTableRecordsetTest, MissingItemLeavesTheTextEmpty) {
  CIniTableRecordset ini;  // its own connection to the default database file
  ini.m_strFilter = kGotQuombData;
  ini.Open();
  EXPECT_TRUE(ini.IsEOF());
  EXPECT_EQ(ini.sTxt, "");
  EXPECT_EQ(ini.cntIni, 0);
}

}  // namespace
}  // namespace korvane::configdb
