// The trace text stream: indentation, the line-start flag, marks, truncation.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace korvane::asn1 {
namespace {

// lineStart follows the call to Indent and not the output, so it is set even when no blank is
// written.
TEST(obgstream, IndentWritesBlanksAndSetsLineStart) {
  char text[64];
  obgstream os(text, sizeof text);
  os << "x";
  EXPECT_FALSE(os.lineStart);
  os << Indent;
  EXPECT_TRUE(os.lineStart);
  EXPECT_EQ(os.Text(), "x");  // indent 0 writes nothing

  // Two steps of the default 4 give the 8 blanks that Indent writes after the line break.
  os << IncIndent << IncIndent << EndLine << Indent;
  EXPECT_EQ(os.indent, 8);
  EXPECT_EQ(os.Text(), "x\n        ");
  os << DecIndent;
  EXPECT_EQ(os.indent, 4);
}

// Each check sets the flag with Indent first where needed, so that a clearing operator is seen to
// act. At indent 0 these calls add no text.
TEST(obgstream, StringsAndValuesClearLineStartNumbersDoNot) {
  char text[64];
  obgstream os(text, sizeof text);
  os << Indent << 42 << ' ' << 7u;
  EXPECT_TRUE(os.lineStart);
  os << EndLine;
  EXPECT_TRUE(os.lineStart);
  os << static_cast<const unsigned char*>(reinterpret_cast<const unsigned char*>("u"));
  EXPECT_FALSE(os.lineStart);
  os << Indent << AsnInt(3);
  EXPECT_FALSE(os.lineStart);
  os << Indent << std::string("s");
  EXPECT_FALSE(os.lineStart);
  EXPECT_EQ(os.Text(), "42 7\nu = 3s");
}

TEST(obgstream, CutsTheTextAtTheArraySize) {
  char text[512];
  obgstream os(text, sizeof text);
  std::string input;
  for (int i = 0; i < 600; ++i) input += static_cast<char>('a' + i % 26);
  // Ten pieces of 50 fill 500 of the 512 octets. The eleventh fits only 12 of its 50, which turns
  // the stream bad, so everything after it is dropped.
  for (int i = 0; i < 600; i += 50) os << input.substr(i, 50).c_str();
  os << 12345 << EndLine << "more";
  EXPECT_EQ(os.Text(), input.substr(0, 512));
  EXPECT_TRUE(os.bad());
}

// Without tag mode the remarks come bare and the open and close marks are empty strings, so
// callers can write them unconditionally.
TEST(obgstream, MarksFollowTheTagMode) {
  char text[256];
  obgstream plain(text, sizeof text);
  EXPECT_STREQ(plain.SequenceComment(), "-- SEQUENCE -- ");
  EXPECT_STREQ(plain.SequenceOfComment(), "-- SEQUENCE OF -- ");
  EXPECT_STREQ(plain.ChoiceComment(), "-- CHOICE -- ");
  EXPECT_STREQ(plain.SetComment(), "-- SET -- ");
  EXPECT_STREQ(plain.TrueBitsComment(), "-- true bits -- ");
  EXPECT_STREQ(plain.CnstOpen(), "");
  EXPECT_STREQ(plain.RemClose(), "");

  char tagged_text[256];
  obgstream tagged(tagged_text, sizeof tagged_text, true);
  tagged << "{ " << tagged.SequenceComment();
  EXPECT_EQ(tagged.Text(), "{ <REM>-- SEQUENCE -- </REM>");
  EXPECT_STREQ(tagged.CnstOpen(), "<CNST>");
  EXPECT_STREQ(tagged.CnstClose(), "</CNST>");
  EXPECT_STREQ(tagged.TbitOpen(), "<TBIT>");
  EXPECT_STREQ(tagged.TbitClose(), "</TBIT>");
  EXPECT_STREQ(tagged.RemOpen(), "<REM>");
  EXPECT_STREQ(tagged.TrueBitsComment(), "<REM>-- true bits -- </REM>");
}

TEST(AsnType, PrintsAnUnknownValueOnAnIndentedLine) {
  char text[128];
  obgstream os(text, sizeof text);
  // The caller's indent is 4 and Print adds another step, which gives the 8 blanks expected below;
  // Print then takes its step back, leaving 4.
  os << IncIndent;
  AsnType unknown;
  os << "argument" << unknown;
  EXPECT_EQ(os.Text(), "argument\n        Unknown operation-value\n");
  EXPECT_EQ(os.indent, 4);
}

}  // namespace
}  // namespace korvane::asn1
