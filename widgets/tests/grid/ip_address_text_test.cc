// The IP editor's text rules, character by character: how octets overflow into the next
// one, are held to 255, end at the fourth, and how a left text is completed.
#include "korvane/widgets/grid/ip_address_text.h"

#include <gtest/gtest.h>

#include "korvane/testing/case_name.h"

namespace korvane::widgets {
namespace {

// Types each character at the caret, rebuilding after each as the editor does.
IpAddressEditText TypeInto(QString text, int caret, const char* typed) {
  // The caret returned by each rebuild is where the next character goes in, so rebuilding once at
  // the end would give other results. A backspace at caret 0 removes nothing, but the text is
  // still rebuilt.
  for (const char* c = typed; *c != '\0'; ++c) {
    if (*c == '\b') {
      if (caret > 0) text.remove(--caret, 1);
    } else {
      text.insert(caret++, QChar(*c));
    }
    const IpAddressEditText rebuilt = RebuildIpAddressText(text, caret);
    text = rebuilt.text;
    caret = rebuilt.caret;
  }
  return {text, caret};
}

// Both carets count the characters to their left: caret is the position before the first key,
// expectedCaret the one after the last rebuild.
struct TypeCase {
  const char* name;
  const char* start;
  int caret;
  const char* typed;
  const char* text;
  int expectedCaret;
};

class IpTypingTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(IpTypingTest, KeepsADottedAddress) {
  const TypeCase& c = GetParam();
  const IpAddressEditText result = TypeInto(c.start, c.caret, c.typed);
  EXPECT_EQ(result.text.toStdString(), c.text);
  EXPECT_EQ(result.caret, c.expectedCaret);
}

// In the last case, 9 typed at caret 1 makes "1923.45" with the caret at 2. The first octet keeps
// three digits and the 3 moves into an octet of its own, giving "192.3.45", and the caret moves on
// to 5, behind that 3. In the backspace case "123.4" becomes "123." and then "123", so the dot
// takes a key press of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, IpTypingTest,
    ::testing::Values(
        TypeCase{"a fourth digit starts the next octet", "", 0, "1234", "123.4", 5},
        TypeCase{"dots are typed too", "", 0, "10.1.", "10.1.", 5},
        TypeCase{"above 255 becomes 255", "", 0, "300", "255", 3},
        TypeCase{"in the second octet", "1.", 2, "999", "1.255", 5},
        TypeCase{"overflow through every octet", "", 0, "192168001002", "192.168.001.002", 15},
        TypeCase{"a further digit of a full last octet goes", "1.2.3.100", 9, "7", "1.2.3.100", 9},
        TypeCase{"also when typed in front", "1.2.3.100", 6, "7", "1.2.3.100", 6},
        TypeCase{"the last octet is held to 255", "1.2.3.25", 8, "6", "1.2.3.255", 9},
        TypeCase{"no fourth dot", "1.2.3.4", 7, ".", "1.2.3.4", 7},
        TypeCase{"backspace rebuilds", "123.4", 5, "\b\b", "123", 3},
        TypeCase{"a digit typed into the first octet pushes one on", "123.45", 1, "9", "192.3.45",
                 5}),
    testing::CaseNames());

struct CompleteCase {
  const char* name;
  const char* text;
  const char* completed;
};

class IpCompletionTest : public ::testing::TestWithParam<CompleteCase> {};

// Octets are filled by position, not only at the end: in "10..3" the empty second octet becomes 0,
// the 3 stays third, and the missing fourth is added.
TEST_P(IpCompletionTest, FillsMissingOctetsWithZero) {
  EXPECT_EQ(CompleteIpAddressText(GetParam().text).toStdString(), GetParam().completed);
}

INSTANTIATE_TEST_SUITE_P(Cases, IpCompletionTest,
                         ::testing::Values(CompleteCase{"empty", "", "0.0.0.0"},
                                           CompleteCase{"two octets", "10.1", "10.1.0.0"},
                                           CompleteCase{"a trailing dot", "10.1.", "10.1.0.0"},
                                           CompleteCase{"an empty octet between", "10..3",
                                                        "10.0.3.0"},
                                           CompleteCase{"complete", "1.2.3.4", "1.2.3.4"}),
                         testing::CaseNames());

TEST(IpAddressTextTest, OnlyDigitsAndDotsAreKept) {
  // The two escaped bytes are one digit in UTF-8, which QChar::isDigit would accept, so the filter
  // has to compare with 0 to 9 itself. The dot behind them also ends the hex escape, which would
  // swallow a following hex digit.
  EXPECT_EQ(KeepAddressCharacters("1a.2 b\xD9\xA3.3"), "1.2.3") << "nor other scripts' digits";
}

}  // namespace
}  // namespace korvane::widgets
