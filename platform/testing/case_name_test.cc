// Case names of test tables: only the characters GoogleTest and CTest take, and unique.
#include "korvane/testing/case_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane::testing {
namespace {

TEST(CaseName, KeepsLettersDigitsAndUnderscores) {
  EXPECT_EQ(CaseName("H_Five"), "H_Five");
  EXPECT_EQ(CaseName("short dword"), "short_dword");
  // The leading run is dropped because the name is still empty, " (" becomes a single '_', and the
  // closing bracket adds nothing because no kept character follows it.
  EXPECT_EQ(CaseName(" = 10 (makeCall)"), "10_makeCall");
  EXPECT_EQ(CaseName("a - b"), "a_b");
  // An empty name is allowed here; UniqueCaseName puts the index in its place.
  EXPECT_EQ(CaseName("..."), "");
}

TEST(CaseName, NumbersKeepTheirSign) {
  EXPECT_EQ(CaseName(0), "0");
  EXPECT_EQ(CaseName(-1), "minus_1");
  EXPECT_EQ(CaseName(4096u), "4096");
  // Written as a subtraction because the literal 9223372036854775808 does not fit a long long. The
  // sign is cut from the text, so the value is never negated and cannot overflow.
  EXPECT_EQ(CaseName(-9223372036854775807LL - 1), "minus_9223372036854775808");
}

TEST(CaseName, OnlyARepeatedNameGetsItsIndex) {
  std::vector<std::string> names;
  // The second "a" has index 2 and becomes "a_2"; the empty text becomes "3"; the literal "a_2"
  // then meets that generated name and becomes "a_2_4".
  for (const char* text : {"a", "b", "a", "", "a_2"}) {
    names.push_back(UniqueCaseName(CaseName(text), names.size()));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "a_2", "3", "a_2_4"}));
  // The next table starts afresh.
  EXPECT_EQ(UniqueCaseName("a", 0), "a");
  // Index 0 emptied the remembered names, so the "b" of the table above no longer counts as a
  // repeat.
  EXPECT_EQ(UniqueCaseName("b", 1), "b");
}

// Two texts that name alike: GoogleTest would refuse the table if both kept the name.
struct Labelled {
  const char* name;
  int value;
};

class NamedTable : public ::testing::TestWithParam<Labelled> {};

TEST_P(NamedTable, IsRegistered) { EXPECT_GT(GetParam().value, 0); }
// A second test in the suite makes GoogleTest name the same cases again from index 0.
TEST_P(NamedTable, IsRegisteredTwice) { EXPECT_GT(GetParam().value, 0); }

INSTANTIATE_TEST_SUITE_P(Alike, NamedTable,
                         ::testing::Values(Labelled{"short dword", 1}, Labelled{"short-dword", 2},
                                           Labelled{"long", 3}),
                         CaseNames());

TEST(CaseNames, NameTheCasesAlikeForEveryTestOfTheSuite) {
  std::vector<std::string> names;
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  // The total counts include tests that a filter leaves out, so the check also holds when this
  // case runs alone.
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
    if (std::string(suite.name()) != "Alike/NamedTable") continue;
    for (int t = 0; t < suite.total_test_count(); ++t) {
      names.push_back(suite.GetTestInfo(t)->name());
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{
                       "IsRegistered/short_dword", "IsRegistered/short_dword_1",
                       "IsRegistered/long", "IsRegisteredTwice/short_dword",
                       "IsRegisteredTwice/short_dword_1", "IsRegisteredTwice/long"}));
}

}  // namespace
}  // namespace korvane::testing
