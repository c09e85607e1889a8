/*
 * Checks how a text starting with N is recognised and taken apart, for instance N<4711>12/305 into
 * DN 4711, NM 12 and EXT 305. Each table row goes through the format test and all three copy
 * functions, so that their views of the same text are compared together. A further test covers
 * copying in place, destinations that are too small or absent, and null text.
 */
#include "korvane/provider_requests/sfr_format.h"

#include <gtest/gtest.h>

#include <string>

#include "korvane/testing/case_name.h"

namespace korvane::provider {
namespace {

constexpr const char* kUntouched = "untouched";

struct SfrCase {
  const char* name;
  std::string text;
  bool sfr;
  std::string dn, nm, ext;  // kUntouched: no such part
};

std::string Extract(char* (*extract)(TextDestination, const char*), const std::string& text) {
  // Starts with the text of kUntouched, so a function that writes nothing can be told from one
  // that writes an empty string.
  char destination[80] = "untouched";
  extract({destination, sizeof destination}, text.c_str());
  return destination;
}

class SfrFormat : public ::testing::TestWithParam<SfrCase> {};

TEST_P(SfrFormat, TestsAndPartsAgree) {
  const SfrCase& c = GetParam();
  EXPECT_EQ(C3_is_SFR_format(c.text.c_str()), c.sfr);
  EXPECT_EQ(Extract(C3_strcpy_SFR_format_DN, c.text), c.dn);
  EXPECT_EQ(Extract(C3_strcpy_SFR_format_NM, c.text), c.nm);
  EXPECT_EQ(Extract(C3_strcpy_SFR_format_EXT, c.text), c.ext);
  // The NM test must agree with the copy function: true exactly when the row expects an NM part.
  EXPECT_EQ(C3_has_SFR_format_NM(c.text.c_str()), c.nm != kUntouched);
}

// N and 63 digits make 64 characters, the longest text accepted; k65 is one past it.
const std::string k64 = "N" + std::string(63, '1');
const std::string k65 = "N" + std::string(64, '1');

// A text can pass the format test and still lack parts: N< yields none, and N<1<2>3 yields DN 1
// but no NM. An EXT ends at a further N, so N12/3N4 gives 3.
INSTANTIATE_TEST_SUITE_P(
    Texts, SfrFormat,
    ::testing::Values(
        SfrCase{"all_three_parts", "N<4711>12/305", true, "4711", "12", "305"},
        SfrCase{"dn_and_ext", "N4711/305", true, "4711", kUntouched, "305"},
        SfrCase{"n_alone", "N", false, kUntouched, kUntouched, kUntouched},
        SfrCase{"sixty_five_characters", k65, false, kUntouched, kUntouched, kUntouched},
        SfrCase{"sixty_four_characters", k64, true, k64.substr(1), kUntouched, kUntouched},
        SfrCase{"not_starting_with_n", "4711/305", false, kUntouched, kUntouched, kUntouched},
        SfrCase{"open_bracket_only", "N<", true, kUntouched, kUntouched, kUntouched},
        SfrCase{"empty_brackets", "N<>5", true, kUntouched, "5", kUntouched},
        SfrCase{"percent_first", "N%12", true, kUntouched, kUntouched, kUntouched},
        SfrCase{"digits_only", "N12", true, "12", kUntouched, kUntouched},
        SfrCase{"two_open_brackets", "N<1<2>3", true, "1", kUntouched, kUntouched},
        SfrCase{"two_close_brackets", "N<12>3>4", true, "12", kUntouched, kUntouched},
        SfrCase{"empty_ext_token", "N12/", true, "12", kUntouched, kUntouched},
        SfrCase{"n_ends_the_ext", "N12/3N4", true, "12", kUntouched, "3"}),
    korvane::testing::CaseNames());

TEST(SfrExtraction, WorksInPlaceAndRefusesWhatDoesNotFit) {
  char number[80] = "N<4711>12/305";
  // Source and destination are the same array, so the part must be copied to the front without
  // spoiling what is still to be read.
  EXPECT_EQ(C3_strcpy_SFR_format_EXT(number, number), number);
  EXPECT_STREQ(number, "305");

  char small[4] = "abc";
  C3_strcpy_SFR_format_DN(small, "N4711");  // four characters and the NUL do not fit
  EXPECT_STREQ(small, "abc");
  // Three characters and the NUL fill the four bytes exactly.
  C3_strcpy_SFR_format_DN(small, "N471");
  EXPECT_STREQ(small, "471");
  // An empty destination gives null back and not a pointer to text.
  EXPECT_EQ(C3_strcpy_SFR_format_DN({}, "N471"), nullptr);
  EXPECT_FALSE(C3_is_SFR_format(nullptr));
  EXPECT_FALSE(C3_has_SFR_format_EXT("N12"));
}

}  // namespace
}  // namespace korvane::provider
