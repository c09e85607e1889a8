// The provider user interface's messages follow the system's default language.
#include "korvane/provider_ui/message_texts.h"

#include <gtest/gtest.h>

#include "korvane/ui_testing/ui_answerers.h"

namespace korvane::provider_ui {
namespace {

using widgets::Language;

// Looks up message texts with the UI language held at English while the system's language ID
// varies, so German can come from the ID alone. The German IDs agree in their low ten bits: 1031
// is 0x407 and 2055 is 0x807, both with 7 there, while 1033 is 0x409.
TEST(MessageTextsTest, GermanSystemsGetGermanTextsWhateverTheUiLanguage) {
  const struct {
    std::uint16_t langId;
    const char* error;
  } cases[] = {{1031, "Fehler"}, {2055, "Fehler"}, {3079, "Fehler"}, {4103, "Fehler"},
               {5127, "Fehler"}, {1033, "Error"},  {1036, "Error"},  {2057, "Error"}};
  for (const auto& c : cases) {
    testing::FixedLanguage language(Language::English, c.langId);
    EXPECT_STREQ(GetMessageText(17), c.error) << c.langId;
    // A number without a text, negative ones included, gives a question mark in both languages.
    EXPECT_STREQ(GetMessageText(1), "?") << c.langId;
    EXPECT_STREQ(GetMessageText(-5), "?") << c.langId;
  }
  testing::FixedLanguage german(Language::English, 2055);
  EXPECT_STREQ(GetMessageText(5), "Plausibilitätsfehler.");
  EXPECT_STREQ(GetMessageText(12),
               "Sind Sie sicher, dass Sie die Einträge exportieren wollen : Datei ");
}

}  // namespace
}  // namespace korvane::provider_ui
