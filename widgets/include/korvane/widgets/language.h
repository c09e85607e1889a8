// The languages of the user interfaces. Two seams give them:
// - the user-interface language, which picks the string tables and dialog texts: German
//   for a locale whose language is "de", English otherwise;
// - the system's default language id (what GetSystemDefaultLangID gives on Windows), which
//   a few numbered messages follow instead: 1031, 2055, 3079, 4103 and 5127 for German of
//   Germany, Switzerland, Austria, Luxembourg and Liechtenstein, 1033 otherwise.
// The real sources read the locale of the process: the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty ("de_CH.UTF-8", "de_AT@euro", "C").
//
// User-interface thread only.
#pragma once

#include <QString>
#include <cstdint>
#include <string_view>

#include "korvane/widgets/seam.h"

namespace korvane::widgets {

enum class Language { English, German };

class UiLanguageSource {
 public:
  virtual ~UiLanguageSource() = default;
  virtual Language UiLanguage() = 0;
  static UiLanguageSource& Real();
};

class SystemLanguageSource {
 public:
  virtual ~SystemLanguageSource() = default;
  virtual std::uint16_t SystemDefaultLangId() = 0;
  static SystemLanguageSource& Real();
};

inline constexpr std::uint16_t kLangIdEnglishUs = 1033;

inline Language CurrentUiLanguage() { return Seam<UiLanguageSource>::Get().UiLanguage(); }
// A dialog resource's text (UTF-8) in the user-interface language.
inline QString UiText(const char* english, const char* german) {
  return QString::fromUtf8(CurrentUiLanguage() == Language::German ? german : english);
}
inline std::uint16_t GetSystemDefaultLangID() {
  return Seam<SystemLanguageSource>::Get().SystemDefaultLangId();
}

// What the real sources make of a locale name.
Language UiLanguageOfLocale(std::string_view locale);
std::uint16_t LangIdOfLocale(std::string_view locale);

}  // namespace korvane::widgets
