// Languages from locale names, and string tables.
#include <gtest/gtest.h>

#include "korvane/ui_testing/ui_answerers.h"
#include "korvane/widgets/string_table.h"

namespace korvane::widgets {
namespace {

// The two answers are separate: de_BE and plain de give a German interface but the id 1033, like
// every locale here outside the five German ones with an id of their own. The language part must
// be exactly de, so deu counts as English.
TEST(LanguageTest, LocalesGiveTheUiLanguageAndTheSystemLanguageId) {
  const struct {
    const char* locale;
    Language ui;
    std::uint16_t langId;
  } cases[] = {
      {"de_DE.UTF-8", Language::German, 1031},  {"de_CH", Language::German, 2055},
      {"de_AT@euro", Language::German, 3079},   {"de_LU.UTF-8", Language::German, 4103},
      {"de_LI", Language::German, 5127},        {"de_BE.UTF-8", Language::German, 1033},
      {"de", Language::German, 1033},           {"en_US.UTF-8", Language::English, 1033},
      {"fr_CH.UTF-8", Language::English, 1033}, {"C", Language::English, 1033},
      {"deu", Language::English, 1033},         {"", Language::English, 1033},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UiLanguageOfLocale(c.locale), c.ui) << c.locale;
    EXPECT_EQ(LangIdOfLocale(c.locale), c.langId) << c.locale;
  }
}

TEST(LanguageTest, TheRealSourcesReadLcAllBeforeLcMessagesBeforeLang) {
  setenv("LANG", "en_US.UTF-8", 1);
  setenv("LC_MESSAGES", "de_AT.UTF-8", 1);
  // Set but empty counts as not set, so LC_MESSAGES decides.
  setenv("LC_ALL", "", 1);
  EXPECT_EQ(CurrentUiLanguage(), Language::German);
  EXPECT_EQ(GetSystemDefaultLangID(), 3079);
  setenv("LC_ALL", "en_GB", 1);
  EXPECT_EQ(CurrentUiLanguage(), Language::English);
  {
    // Overrides the environment until the block ends, after which LC_ALL rules again.
    testing::FixedLanguage fixed(Language::German, 2055);
    EXPECT_EQ(CurrentUiLanguage(), Language::German);
    EXPECT_EQ(GetSystemDefaultLangID(), 2055);
  }
  EXPECT_EQ(CurrentUiLanguage(), Language::English);
  // The environment belongs to the whole process, so later tests must not find these values.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  unsetenv("LANG");
}

// The numbers may have gaps but must ascend. A null German text makes the English one serve for
// both.
constexpr StringRow kRows[] = {
    {3, "Nodes", "Knoten"}, {7, "Größe", nullptr}, {100, "Last", "Letzte"}};
static_assert(IdsAscend(kRows));
// Equal numbers are refused too, so each number names one row.
constexpr StringRow kUnsorted[] = {{3, "a", "a"}, {3, "b", "b"}};
static_assert(!IdsAscend(kUnsorted));

TEST(StringTableTest, TextsByNumberAndLanguage) {
  const StringTable table{kRows};
  EXPECT_EQ(table.Load(3, Language::English), "Nodes");
  EXPECT_EQ(table.Load(3, Language::German), "Knoten");
  EXPECT_EQ(table.Load(7, Language::German), QString::fromUtf8("Größe")) << "English stands in";
  EXPECT_EQ(table.Load(100, Language::German), "Letzte");
  // 4 falls in the gap between 3 and 7. Find answers null for a missing number, Load an empty
  // text.
  EXPECT_EQ(table.Find(4, Language::English), nullptr);
  EXPECT_TRUE(table.Load(101, Language::English).isEmpty());

  EXPECT_TRUE(LoadString(3).isEmpty()) << "no module table yet";
  SetModuleStringTable(&table);
  testing::FixedLanguage german(Language::German);
  EXPECT_EQ(LoadString(3), "Knoten");
  // The table is local to this test, so the module must let go of it before it is destroyed.
  SetModuleStringTable(nullptr);
}

}  // namespace
}  // namespace korvane::widgets
