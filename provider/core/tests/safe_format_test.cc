// The guarded formatter: what it writes for formats that fit their arguments, and how it
// refuses the others.
#include "korvane/provider/safe_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "korvane/platform/last_error.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/provider_values.h"
#include "provider_core_fixture.h"

namespace korvane::provider {
namespace {

using tapi::DWORD;

class SafeFormatTest : public ProviderCoreTest {
 protected:
  // Starts with a buffer full of 'x', so that the text and its terminator must come from the call
  // and not from zeros already there. The returned count has to equal the text's length; a refusal
  // passes the same check with 0 and an empty text.
  template <typename... Args>
  std::string Format(const char* format, const Args&... args) {
    char out[kFormatBufferSize];
    std::fill(std::begin(out), std::end(out), 'x');
    const int written = wsprintf_PS(out, format, args...);
    EXPECT_EQ(written, static_cast<int>(std::strlen(out))) << format;
    return out;
  }
};

TEST_F(SafeFormatTest, FormatsThatFitTheirArguments) {
  const DWORD dwSwitchID = 31;
  EXPECT_EQ(Format("no percent sign at all"), "no percent sign at all");
  // 31 is 0x1f, padded with zeros to eight digits.
  EXPECT_EQ(Format("%08lxH (%ld)", dwSwitchID, -1), "0000001fH (-1)");
  EXPECT_EQ(Format("%lu %u %d %i %X %#x", 4294967295u, 7u, -7, 7, 0xABu, 0xABu),
            "4294967295 7 -7 7 AB 0xab");
  EXPECT_EQ(Format("[%-6s][%6s][%.2s]", "ab", "ab", "abc"), "[ab    ][    ab][ab]");
  // %S and %ls both take UTF-16 text here, and the result is in the encoding of the narrow
  // literals.
  EXPECT_EQ(Format("%s|%S|%ls", "plain", u"Grüße", u"wide"), "plain|Grüße|wide");
  // Each percent sign counts as one argument, so %% asks for two: four signs need four arguments,
  // and the two zeros only make up the number.
  EXPECT_EQ(Format("%c%C%%", DWORD{'A'}, DWORD{u'é'}, 0u, 0u), "Aé%");
  const char* none = nullptr;
  EXPECT_EQ(Format("%s", none), "(null)");
}

TEST_F(SafeFormatTest, ACountThatDiffersIsRefused) {
  platform::SetLastError(0);
  char out[kFormatBufferSize] = "old";
  // Three percent signs against one argument: refused, although plain printf would accept this
  // call.
  EXPECT_EQ(wsprintf_PS(out, "%lu%%", DWORD{5}), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(platform::GetLastError(), 13u);  // ERROR_INVALID_DATA
  const auto records = events_.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].event_id, 1026u);
  EXPECT_EQ(records[0].category, 22);
  EXPECT_EQ(records[0].strings, (std::vector<std::string>{"%lu%%"}));
  EXPECT_EQ(traces_.Lines(),
            (std::vector<std::string>{"\n", "\n",
                                      "Xelt_3rd: ERROR, wsprintf_PS(LPTSTR, LPCTSTR, DWORD)\n",
                                      "FormatString: \"%lu%%\"\n"}));
}

TEST_F(SafeFormatTest, AConversionThatDoesNotFitItsArgumentIsRefused) {
  struct Case {
    std::string result;
    const char* errorLine;
  };
  // A braced list is evaluated from left to right, so the refusals happen in table order and
  // records[i] belongs to cases[i].
  const Case cases[] = {
      {Format("%s", DWORD{1}), "wsprintf_PS(LPTSTR, LPCTSTR, DWORD)"},
      {Format("%d", "text"), "wsprintf_PS(LPTSTR, LPCTSTR, LPCTSTR)"},
      {Format("%S", "narrow"), "wsprintf_PS(LPTSTR, LPCTSTR, LPCTSTR)"},
      {Format("%s", u"wide"), "wsprintf_PS(LPTSTR, LPCTSTR, LPCWSTR)"},
      {Format("%p", 1), "wsprintf_PS(LPTSTR, LPCTSTR, int)"},
      {Format("%I64d", 1), "wsprintf_PS(LPTSTR, LPCTSTR, int)"},
      {Format("%hd", 1), "wsprintf_PS(LPTSTR, LPCTSTR, int)"},
      {Format("ends in %", 1), "wsprintf_PS(LPTSTR, LPCTSTR, int)"},
  };
  const auto records = events_.Records();
  ASSERT_EQ(records.size(), std::size(cases));
  const std::string trace = TraceText();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].result, "") << i;
    EXPECT_EQ(records[i].event_id, 1027u) << i;
    EXPECT_NE(trace.find(cases[i].errorLine), std::string::npos) << cases[i].errorLine;
  }
}

TEST_F(SafeFormatTest, OutputIsCutAtTheBufferAndAtTheLimit) {
  const std::string longText(3000, 'a');
  EXPECT_EQ(Format("%s", longText.c_str()), std::string(kFormatBufferSize - 1, 'a'));
  // The width of 2000 puts the digit at the very end, beyond the cut, so only padding is left.
  EXPECT_EQ(Format("%2000lu", 1u), std::string(kFormatBufferSize - 1, ' '));
  char small[6];
  // The full text "abc-def" has 7 characters; a buffer of 6 holds 5 and the terminator. The result
  // counts what was written, unlike snprintf, which would give 7.
  EXPECT_EQ(wsprintf_PS(small, "%s-%s", "abc", "def"), 5);
  EXPECT_STREQ(small, "abc-d");
}

TEST_F(SafeFormatTest, ARefusalIsReportedAlsoWithoutDebugOutput) {
  // The fixture switches debug output on, so the case has to switch it off itself. The missing
  // argument for %lu then shows up in the event log alone.
  Core().XeltCfg.dwTrace = 0;
  EXPECT_EQ(Format("%lu"), "");
  EXPECT_EQ(events_.Records().size(), 1u);
  EXPECT_TRUE(traces_.Lines().empty());
}

}  // namespace
}  // namespace korvane::provider
