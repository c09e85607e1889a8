/*
 * Derives the UI language and a Windows language id from the locale in the process environment.
 * The two real sources read the environment on each call and pass the name to a function that
 * depends on its argument alone. German is told apart from the rest, and English is the fallback
 * in both.
 */
#include "korvane/widgets/language.h"

#include <cstdlib>
#include <string>

namespace korvane::widgets {
namespace {

// The locale the process runs in for its messages.
std::string_view ProcessLocale() {
  // The order is the POSIX precedence for messages, with LC_ALL overriding the others. An empty
  // variable counts as unset.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    // The returned view points into the environment, so it must be used before that variable
    // changes.
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

// "de_CH.UTF-8@euro" → language "de", territory "CH".
struct LocaleParts {
  std::string_view language;
  std::string_view territory;
};

LocaleParts Split(std::string_view locale) {
  // Codeset and modifier go first, or the territory would come out as "CH.UTF-8". Without either,
  // npos keeps the whole name.
  locale = locale.substr(0, locale.find_first_of(".@"));
  const auto underscore = locale.find('_');
  if (underscore == std::string_view::npos) return {locale, {}};
  return {locale.substr(0, underscore), locale.substr(underscore + 1)};
}

class LocaleUiLanguage final : public UiLanguageSource {
 public:
  Language UiLanguage() override { return UiLanguageOfLocale(ProcessLocale()); }
};

class LocaleSystemLanguage final : public SystemLanguageSource {
 public:
  std::uint16_t SystemDefaultLangId() override { return LangIdOfLocale(ProcessLocale()); }
};

}  // namespace

UiLanguageSource& UiLanguageSource::Real() {
  static LocaleUiLanguage real;
  return real;
}

SystemLanguageSource& SystemLanguageSource::Real() {
  static LocaleSystemLanguage real;
  return real;
}

Language UiLanguageOfLocale(std::string_view locale) {
  return Split(locale).language == "de" ? Language::German : Language::English;
}

std::uint16_t LangIdOfLocale(std::string_view locale) {
  const LocaleParts parts = Split(locale);
  // For other languages the territory plays no part.
  if (parts.language != "de") return kLangIdEnglishUs;
  constexpr struct {
    std::string_view territory;
    std::uint16_t langId;
  } kGerman[] = {{"DE", 1031}, {"CH", 2055}, {"AT", 3079}, {"LU", 4103}, {"LI", 5127}};
  for (const auto& german : kGerman) {
    // The match is exact: "de_CH.UTF-8" gives 2055, and plain "de" has an empty territory and
    // falls through.
    if (parts.territory == german.territory) return german.langId;
  }
  return kLangIdEnglishUs;
}

}  // namespace korvane::widgets
