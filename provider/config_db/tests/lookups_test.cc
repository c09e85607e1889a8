// The store's answers about one device: its node from the name maps, its device-specific
// record and a group's members from the database.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "korvane/provider_config/xelt_reg.h"
#include "provider_database.h"

namespace korvane::provider {
namespace {

// These tests insert rows, load a CXeltReg store from them and then ask it about single numbers.
// Rows have to be in place before Loaded() runs for the node finders to know them, because those
// answer from maps filled by Load. Group members and device records are looked up by number in the
// same store, and a change to a group shows there without another load. The two boxes in SetUp
// return row keys, which go into the other rows, while the finders answer with the node numbers 2
// and 5.
class LookupsTest : public korvane::testing::ProviderDatabaseTest {
 protected:
  void SetUp() override {
    ProviderDatabaseTest::SetUp();
    AddOwnRow();
    north = AddBox(2, "10.0.0.2");
    south = AddBox(5, "10.0.0.5");
  }

  // Loads a fresh store; the lookups then run on its closed connection, as the provider's do.
  CXeltReg& Loaded() {
    // An ASSERT macro returns without a value and cannot stand in a function that returns a
    // reference, so a failed load is recorded and the test runs on.
    EXPECT_TRUE(store.Load());
    return store;
  }

  // Fills the record with a recognisable byte, so that a field the lookup writes, even with an
  // empty string, differs from one it leaves alone.
  static _CAPS_DEVSPECIFIC Untouched() {
    _CAPS_DEVSPECIFIC record;
    std::memset(&record, 0x5A, sizeof record);
    // Without this terminator, comparing an unwritten szName as a string would read past the
    // array.
    record.szName[sizeof record.szName - 1] = '\0';
    return record;
  }

  // Keys of the Box rows, not node numbers: north belongs to node 2 and south to node 5.
  std::int32_t north = 0;
  std::int32_t south = 0;
  CXeltReg store;
};

TEST_F(LookupsTest, NodeFindersAnswerFromTheMaps) {
  AddExtension("12345678901234", north);
  AddGroup("300", south);
  AddAcdGroup("400", north);
  AddTrunk("7801", south, /*transport=*/2);
  AddExtension("999", south, "", 0, /*deleted=*/true);
  // The two numbers on this box are live rows themselves, so only the deleted box can keep them
  // out of the maps.
  const std::int32_t gone = AddBox(7, "10.0.0.7", /*deleted=*/true);
  AddAcdGroup("470", gone);
  AddExtension("270", gone);
  CXeltReg& s = Loaded();

  EXPECT_EQ(s.FindExtensionNode("123456789012"), 2);
  EXPECT_EQ(s.FindExtensionNode("12345678901234"), -1);  // only its first 12 characters count
  EXPECT_EQ(s.FindExtensionNode("999"), -1);
  EXPECT_EQ(s.FindGroupNode("300"), 5);
  EXPECT_EQ(s.FindACDGroupNode("400"), 2);
  // 300 is an ordinary group, so this shows that the two kinds of group are looked up separately.
  EXPECT_EQ(s.FindACDGroupNode("300"), -1);
  EXPECT_EQ(s.FindACDGroupNode("470"), -1);  // on a soft-deleted node
  EXPECT_EQ(s.FindExtensionNode("270"), -1);
  // With false as the last argument the transport is ignored: 0 finds the trunk stored with 2.
  // With true it has to match, so 2 finds it and 1 gives -1.
  EXPECT_EQ(s.FindTrunkNode("7801", 0, false), 5);
  EXPECT_EQ(s.FindTrunkNode("7801", 2, true), 5);
  EXPECT_EQ(s.FindTrunkNode("7801", 1, true), -1);
  EXPECT_EQ(s.FindTrunkNode("7802", 0, false), -1);
}

TEST_F(LookupsTest, MapsFollowTheDatabaseFromLoadToLoad) {
  const std::int32_t extension = AddExtension("201", north);
  const std::int32_t group = AddGroup("301", north);
  Loaded();
  ASSERT_EQ(store.FindExtensionNode("201"), 2);

  db.Execute("UPDATE Extension SET bFlagDelete = 1 WHERE cntExtension = ?", {extension});
  db.Execute("UPDATE ExtensionGroup SET bFlagDelete = 1 WHERE cntExtensionGroup = ?", {group});
  // Moving 301 from one kind to the other checks that a load drops old entries as well as adding
  // new ones.
  AddAcdGroup("301", north);  // the number now names an ACD group
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(store.FindExtensionNode("201"), -1);
  EXPECT_EQ(store.FindGroupNode("301"), -1);
  EXPECT_EQ(store.FindACDGroupNode("301"), 2);
}

TEST_F(LookupsTest, FailedFillKeepsTheMapsOfTheLastLoad) {
  AddExtension("201", north);
  Loaded();
  // Renaming the table makes reading the extensions fail. The result of the following Load is left
  // unchecked, since the test is only about the map that stays.
  db.Execute("ALTER TABLE Extension RENAME TO ExtensionAway");
  store.Load();
  EXPECT_EQ(store.FindExtensionNode("201"), 2);
}

TEST_F(LookupsTest, LaterVirtualMemberRowWins) {
  const std::int32_t group = AddGroup("500", north);
  const std::int32_t first = AddExtension("501", north);
  const std::int32_t second = AddExtension("502", north);
  const std::int32_t deleted = AddExtension("503", north);
  AddMember(group, first, north, "1");
  AddMember(group, second, north, "1");
  AddMember(group, deleted, north, "1", /*deleted=*/true);
  // This is the last row for the group, but its type is "0", so it does not displace 502, the
  // later of the two live rows of type "1".
  AddMember(group, first, north, "0");
  CXeltReg& s = Loaded();
  EXPECT_EQ(s.GetVirtualGroupMember("500"), "502");
  EXPECT_EQ(s.GetVirtualGroupMember("501"), "");
}

// Of the six memberships only 601 and 606 count. 602 has device type 50, 603 is a deleted
// membership, 604 a deleted extension and 605 a membership on the other box. 606 shows that type
// "1" does not exclude a member.
TEST_F(LookupsTest, GroupMembersAreTheLiveMembersThatAreNoDeviceOfType50) {
  const std::int32_t group = AddGroup("600", north);
  AddMember(group, AddExtension("601", north), north);
  AddMember(group, AddExtension("602", north, "", /*deviceType=*/50), north);
  AddMember(group, AddExtension("603", north), north, "0", /*deleted=*/true);
  AddMember(group, AddExtension("604", north, "", 0, /*deleted=*/true), north);
  AddMember(group, AddExtension("605", south), south);  // a membership of another node
  AddMember(group, AddExtension("606", north), north, "1");
  CXeltReg& s = Loaded();

  std::vector<std::string> members{"before"};
  // Members are appended behind what the vector already holds, and the result counts only the two
  // that were added.
  EXPECT_EQ(s.FindAllGroupMembers("600", &members), 2);
  EXPECT_EQ(members, (std::vector<std::string>{"before", "601", "606"}));

  // No load follows this update, so the 0 below shows that the members are read from the database
  // at the time of the call.
  db.Execute("UPDATE ExtensionGroup SET bFlagDelete = 1 WHERE cntExtensionGroup = ?", {group});
  members.clear();
  EXPECT_EQ(s.FindAllGroupMembers("600", &members), 0);
  EXPECT_TRUE(members.empty());
}

TEST_F(LookupsTest, RecordOfANumberThatIsAnAcdGroupAndAnExtensionIsTheAcdGroups) {
  AddExtension("700", south, "extension");
  AddAcdGroup("700", north, "acd group");
  CXeltReg& s = Loaded();
  _CAPS_DEVSPECIFIC record = Untouched();
  record.dwSwitchID = 9;
  ASSERT_TRUE(s.GetDevSpecificStruct("700", &record));
  EXPECT_EQ(record.dwSwitchID, 9u);  // the provider's, left alone
  EXPECT_EQ(record.nVNodeID, 2);
  EXPECT_STREQ(record.szName, "acd group");
  EXPECT_STREQ(record.szDeviceNumber, "700");
  // ACD group rows are inserted without this number, and the field still becomes an empty string
  // instead of keeping the fill byte.
  EXPECT_STREQ(record.szDuWaNumber, "");
  EXPECT_STREQ(record.szIPAddress, "10.0.0.2");
}

// The record is found by the full 14 characters although FindExtensionNode needs the first 12.
// Only szDeviceNumber is cut to 12, while szDuWaNumber keeps the whole number.
TEST_F(LookupsTest, RecordOfAnExtensionCarriesItsNodeAndNumbers) {
  AddExtension("12345678901234", south, "Anna");
  CXeltReg& s = Loaded();
  _CAPS_DEVSPECIFIC record = Untouched();
  ASSERT_TRUE(s.GetDevSpecificStruct("12345678901234", &record));
  EXPECT_EQ(record.nVNodeID, 5);
  EXPECT_STREQ(record.szName, "Anna");
  EXPECT_STREQ(record.szDeviceNumber, "123456789012");
  EXPECT_STREQ(record.szDuWaNumber, "duwa-12345678901234");
  EXPECT_STREQ(record.szIPAddress, "10.0.0.5");
  // This and the following values are the constants that AddBox writes into each box.
  EXPECT_STREQ(record.szCountryCode, "49");
  EXPECT_STREQ(record.szLocalAreaCode, "89");
  EXPECT_STREQ(record.szPBXNumber, "4711");
  EXPECT_EQ(record.dwLCRFlag, 1u);
  EXPECT_STREQ(record.szCurrencyType, "EUR");
}

TEST_F(LookupsTest, RecordOfATrunkHasNoNameAndItsWholeNumber) {
  AddTrunk("78011234567890", north);
  CXeltReg& s = Loaded();
  _CAPS_DEVSPECIFIC record = Untouched();
  ASSERT_TRUE(s.GetDevSpecificStruct("78011234567890", &record));
  EXPECT_STREQ(record.szName, "");
  EXPECT_STREQ(record.szDeviceNumber, "78011234567890");
  EXPECT_EQ(record.nVNodeID, 2);
}

TEST_F(LookupsTest, UnknownNumbersLeaveTheRecordAsItWas) {
  AddExtension("800", north);
  CXeltReg& s = Loaded();
  // Pasted into the statement's text, the second number would match every row and the third would
  // match 800. Taken as plain values, they match nothing.
  for (const char* number : {"801", "1' OR '1'='1", "800' --"}) {
    const _CAPS_DEVSPECIFIC before = Untouched();
    _CAPS_DEVSPECIFIC record = before;
    // A number that is not found is no failure: the call returns true, and only the untouched
    // record and the debug line tell.
    ASSERT_TRUE(s.GetDevSpecificStruct(number, &record));
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0) << number;
  }
  EXPECT_TRUE(Traced("GetDevSpecificStruct could not find Extension!"));
  std::vector<std::string> members;
  EXPECT_EQ(s.FindAllGroupMembers("1' OR '1'='1", &members), 0);
}

}  // namespace
}  // namespace korvane::provider
