/*
 * Feeds ReadIniValue one small text after another and compares what it finds for PathAndName32bit
 * in section Setup, with "fallback" as the default. A table row pairs a text with its expected
 * value, and one loop runs the whole table.
 */
#include "korvane/setup/ini_file.h"

#include <gtest/gtest.h>

namespace korvane::setup {
namespace {

TEST(IniFile, ReadsAValueAsTheSystemsReaderDoes) {
  struct Case {
    std::string text;
    std::string value;
  };
  // A name that is present with nothing after its = gives an empty value and not the default, and
  // the first of two equal names or sections wins. The last row offers 300 characters and expects
  // the first 259.
  const Case cases[] = {
      {"", "fallback"},
      {"[Setup]\nPathAndName32bit=Win32\\Setup.exe\n", "Win32\\Setup.exe"},
      {"[setup]\r\n  pathandname32bit = \"C:\\Program Files\\s.exe\" \r\n",
       "C:\\Program Files\\s.exe"},
      {"[ Setup ]\n\tPathAndName32bit\t=\t'quoted'\t\n", "quoted"},
      {"[Setup]\nPathAndName32bit=\"unmatched'\n", "\"unmatched'"},
      {"[Setup]\nPathAndName32bit=\n", ""},
      {"[Setup]\nPathAndName32bit=a=b\n", "a=b"},
      {"[Setup]\rPathAndName32bit=old line ends\r", "old line ends"},
      {"\xEF\xBB\xBF[Setup]\nPathAndName32bit=after a byte order mark", "after a byte order mark"},
      {"[Setup]\nPathAndName64bit=x64\\Setup.exe\n", "fallback"},
      {"PathAndName32bit=before any section\n[Setup]\n", "fallback"},
      {"[Other]\nPathAndName32bit=other section\n", "fallback"},
      {"[Setup]\nPathAndName32bit=first\n[Setup]\nPathAndName32bit=second\n", "first"},
      {"[Setup]\nPathAndName32bit=first\nPathAndName32bit=second\n", "first"},
      {"[Setup]\n;PathAndName32bit=comment\n", "fallback"},
      {"[Setup\nPathAndName32bit=no closing bracket\n", "no closing bracket"},
      {"[Setup]\nPathAndName32bit=" + std::string(300, 'x'), std::string(259, 'x')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadIniValue(c.text, "Setup", "PathAndName32bit", "fallback"), c.value) << c.text;
  }
}

}  // namespace
}  // namespace korvane::setup
