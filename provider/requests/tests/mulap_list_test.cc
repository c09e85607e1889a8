/*
 * Exercises adding, finding and removing extensions in the list a line keeps for one call slot, on
 * a real LINE_STRUCTURE put into the provider's global line table. The fixture creates that line
 * for each test and frees it afterwards, and its helpers pass the same line and slot to the
 * functions. Add and remove answer with the index of the entry concerned, or kNoMulapEntry when
 * they did nothing, so the tests can follow where an entry lies.
 */
#include "korvane/provider_requests/mulap_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/line_structure.h"

namespace korvane::provider {
namespace {

constexpr DWORD kLine = 7;
constexpr DWORD kCall = 3;

class MulapConnectionList : public ::testing::Test {
 protected:
  MulapConnectionList() { Core().LineTable[kLine] = std::make_unique<LINE_STRUCTURE>(); }
  ~MulapConnectionList() override { Core().LineTable[kLine].reset(); }

  static std::size_t Add(const std::string& number) {
    return C3_add_SFR_format_EXT_to_aszMULAPconnectionList(kLine, kCall, number.c_str());
  }
  static std::size_t Remove(const std::string& number) {
    return C3_remove_SFR_format_EXT_to_aszMULAPconnectionList(kLine, kCall, number.c_str());
  }
  static bool Contains(const std::string& number) {
    return C3_is_SFR_format_EXT_in_aszMULAPconnectionList(kLine, kCall, number.c_str());
  }
  static bool Empty() { return C3_is_aszMULAPconnectionList_empty(kLine, kCall); }
  // Returns a reference into the line itself, so it shows later changes as well.
  static const provider::MulapList& Entries() {
    return Core().LineTable[kLine]->aszMULAPconnectionList[kCall];
  }
};

TEST_F(MulapConnectionList, AnAppearanceIsAddedOnceFoundAndRemoved) {
  EXPECT_TRUE(Empty());
  // Only the part after the slash counts: N4711/305 and N<99>1/305 both mean 305. The whole part
  // is compared, so 30 does not match the stored 306.
  EXPECT_EQ(Add("N4711/305"), 0u);
  EXPECT_EQ(Add("N4711/306"), 1u);
  EXPECT_EQ(Add("N<99>1/305"), 0u);  // present: its index, no second copy
  EXPECT_EQ(Entries()[2].View(), "");
  EXPECT_TRUE(Contains("N1/306"));
  EXPECT_FALSE(Contains("N1/30"));

  // Removal empties the entry and moves nothing: 306 keeps index 1, as its own removal further
  // down shows.
  EXPECT_EQ(Remove("N4711/305"), 0u);
  EXPECT_EQ(Remove("N4711/305"), kNoMulapEntry);
  EXPECT_FALSE(Empty());
  EXPECT_EQ(Add("N1/307"), 0u);  // the lowest empty entry is taken again
  EXPECT_EQ(Remove("N1/307"), 0u);
  EXPECT_EQ(Remove("N1/306"), 1u);
  EXPECT_TRUE(Empty());
}

TEST_F(MulapConnectionList, AFullListAndALongExtAreRefused) {
  for (std::size_t i = 0; i < kMulapEntries; ++i) {
    ASSERT_EQ(Add("N1/" + std::to_string(100 + i)), i);
  }
  // A copy, as the comparison needs the contents from before the refused add.
  const provider::MulapList before = Entries();
  EXPECT_EQ(Add("N1/999"), kNoMulapEntry);
  EXPECT_EQ(Entries(), before);

  // Frees an entry, so that the next refusal comes from the length and not from a full list.
  ASSERT_EQ(Remove("N1/100"), 0u);
  EXPECT_EQ(Add("N1/1234567890123"), kNoMulapEntry);  // 13 characters: not cut, refused
  // Would be found if the 13 characters had been cut to 12.
  EXPECT_FALSE(Contains("N1/123456789012"));
  EXPECT_EQ(Add("N1/123456789012"), 0u);  // 12 fit
}

TEST_F(MulapConnectionList, NumbersWithoutAnExtPartAndBadIndexesDoNothing) {
  // In turn: no leading N, no slash, nothing after the slash, and no text.
  for (const char* number : {"4711/305", "N4711", "N4711/", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(C3_add_SFR_format_EXT_to_aszMULAPconnectionList(kLine, kCall, number), kNoMulapEntry);
    EXPECT_FALSE(C3_is_SFR_format_EXT_in_aszMULAPconnectionList(kLine, kCall, number));
    EXPECT_EQ(C3_remove_SFR_format_EXT_to_aszMULAPconnectionList(kLine, kCall, number),
              kNoMulapEntry);
  }
  EXPECT_TRUE(Empty());

  EXPECT_EQ(C3_add_SFR_format_EXT_to_aszMULAPconnectionList(kLine, MAX_CALLS, "N1/2"),
            kNoMulapEntry);
  // A slot index out of range reads as an empty list.
  EXPECT_TRUE(C3_is_aszMULAPconnectionList_empty(kLine, MAX_CALLS));
  EXPECT_EQ(C3_add_SFR_format_EXT_to_aszMULAPconnectionList(kLine + 1, kCall, "N1/2"),
            kNoMulapEntry);  // no such line
  EXPECT_EQ(C3_add_SFR_format_EXT_to_aszMULAPconnectionList(kMaxStations, kCall, "N1/2"),
            kNoMulapEntry);
}

}  // namespace
}  // namespace korvane::provider
