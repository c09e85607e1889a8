/*
 * Pins GUID text, HRESULT mapping, BSTR storage and conversion, and OLE dates to fixed expected
 * values. The GUID, BSTR text and date conversions are run in both directions, so each direction
 * is checked against a constant and not merely against its counterpart. The tests share no state
 * beyond one constant GUID, and UniqueBstr owns the allocated strings, so an assertion that
 * returns early does not leak them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "korvane/platform/bstr.h"
#include "korvane/platform/guid.h"
#include "korvane/platform/hresult.h"
#include "korvane/platform/ole_date.h"

namespace korvane::platform {
namespace {

constexpr GUID kLinkClass{
    0x24ECA933, 0x8151, 0x11D3, {0xA3, 0x92, 0x00, 0x10, 0x4B, 0x4D, 0xFB, 0x35}};

TEST(Guid, TextFormRoundTrips) {
  EXPECT_EQ(GuidToString(kLinkClass), "{24ECA933-8151-11D3-A392-00104B4DFB35}");
  EXPECT_EQ(GuidFromString("{24eca933-8151-11d3-a392-00104b4dfb35}"), kLinkClass);
  EXPECT_EQ(GuidFromString("24ECA933-8151-11D3-A392-00104B4DFB35"), kLinkClass);
  EXPECT_EQ(GuidToString(IID_IUnknown), "{00000000-0000-0000-C000-000000000046}");
}

TEST(Guid, RefusesMalformedText) {
  for (const char* bad :
       {"", "{}", "{24ECA933-8151-11D3-A392-00104B4DFB3}", "{24ECA933-8151-11D3-A392-00104B4DFB35",
        "{24ECA933x8151-11D3-A392-00104B4DFB35}", "{24ECA93G-8151-11D3-A392-00104B4DFB35}"}) {
    EXPECT_FALSE(GuidFromString(bad).has_value()) << bad;
  }
}

TEST(HResult, Win32ErrorsMapIntoTheirFacility) {
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), E_ACCESSDENIED);
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_SUCCESS), S_OK);
  // The top bit of an HRESULT marks failure, and 0x80041002 has it set; S_FALSE is 1, so it still
  // counts as success.
  EXPECT_TRUE(FAILED(MakeHresult(0x80041002)));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
}

TEST(Bstr, CarriesItsLengthAndEmbeddedZeros) {
  const char16_t text[] = u"ab\0cd";
  // The length is passed explicitly because a search for the terminator would stop after "ab".
  UniqueBstr s(SysAllocStringLen(text, 5));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SysStringLen(s.get()), 5u);
  EXPECT_EQ(s.get()[5], u'\0');
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  UniqueBstr copy(SysAllocString(u"CAPI2032.DLL"));
  EXPECT_EQ(SysStringLen(copy.get()), 12u);
}

TEST(Bstr, AnsiConversionIsUtf8BothWays) {
  const std::string text = "Gr\xC3\xBC\xC3\x9F Gott \xF0\x9F\x93\x9E";  // umlauts and a telephone
  UniqueBstr s(BstrFromAnsi(text));
  EXPECT_EQ(SysStringLen(s.get()), 12u);  // the telephone is a surrogate pair
  EXPECT_EQ(AnsiFromBstr(s.get()), text);
  EXPECT_EQ(AnsiFromBstr(nullptr), "");
}

TEST(Bstr, MalformedInputBecomesReplacementCharacters) {
  // The literal is split because a hex escape takes as many digits as follow, so "\xFFb" would be
  // read as one escape.
  EXPECT_EQ(AnsiToUtf16("a\xFF"
                        "b"),
            u"a\uFFFDb");
  // A three-byte sequence cut after two bytes gives one replacement character, while the two bytes
  // of the overlong form give one each.
  EXPECT_EQ(AnsiToUtf16("\xE2\x82"), u"\uFFFD");
  EXPECT_EQ(AnsiToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong
  EXPECT_EQ(Utf16ToAnsi(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

struct DateCase {
  SystemTime time;
  DATE date;
};

TEST(OleDate, ConvertsBothWays) {
  // The third field is the day of the week, which the way back has to work out. Before day zero
  // the fraction still counts forward within the day: 29 December 1899 at 06:00 is day -1 with a
  // quarter day, written -1.25.
  const DateCase cases[] = {
      {{1899, 12, 6, 30, 0, 0, 0, 0}, 0.0},      {{1899, 12, 5, 29, 6, 0, 0, 0}, -1.25},
      {{1900, 1, 1, 1, 12, 0, 0, 0}, 2.5},       {{2000, 1, 6, 1, 0, 0, 0, 0}, 36526.0},
      {{2024, 2, 4, 29, 18, 0, 0, 0}, 45351.75},
  };
  for (const DateCase& c : cases) {
    DATE date = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(c.time, &date));
    EXPECT_DOUBLE_EQ(date, c.date);
    SystemTime back;
    ASSERT_TRUE(VariantTimeToSystemTime(c.date, &back));
    EXPECT_EQ(back, c.time) << c.date;
  }
}

TEST(OleDate, RefusesOutOfRange) {
  DATE date = 0;
  EXPECT_FALSE(SystemTimeToVariantTime({2023, 2, 0, 29, 0, 0, 0, 0}, &date));
  EXPECT_FALSE(SystemTimeToVariantTime({99, 1, 0, 1, 0, 0, 0, 0}, &date));
  EXPECT_FALSE(SystemTimeToVariantTime({2000, 1, 0, 1, 24, 0, 0, 0}, &date));
  SystemTime time;
  // Three million days lie beyond the end of the year 9999, which is day 2958465.
  EXPECT_FALSE(VariantTimeToSystemTime(3e6, &time));
  EXPECT_FALSE(VariantTimeToSystemTime(std::nan(""), &time));
}

}  // namespace
}  // namespace korvane::platform
