/*
 * Holds the message box texts in English and German and finds them by number. The language follows
 * the system's language ID, read again at each lookup.
 */
#include "korvane/provider_ui/message_texts.h"

#include <cstdint>

#include "korvane/widgets/string_table.h"

namespace korvane::provider_ui {
namespace {

using widgets::Language;
using widgets::StringRow;

constexpr StringRow kRows[] = {
    {5, "Plausibility error.", "Plausibilitätsfehler."},
    {7, "Are you sure to import the file: ",
     "Sind Sie sicher, dass Sie die Datei importieren möchten :"},
    {8, "Select import file...", "Import Datei auswählen..."},
    {9, "Can't open file.", "Datei kann nicht geöffnet werden."},
    {10, "Import Ok", "Import erfolgreich"},
    {11, "Select export file...", "Export Datei auswählen..."},
    {12, "Are you sure to export into file: ",
     "Sind Sie sicher, dass Sie die Einträge exportieren wollen : Datei "},
    {13, "Export Ok", "Export erfolgreich"},
    {16, "No user admin. data available...",
     "Keine vom Benutzer administrierbaren Daten vorhanden..."},
    {17, "Error", "Fehler"},
    {18, "Hint", "Hinweis"},
};
// A new row goes in at its place by number, or the build stops here.
static_assert(widgets::IdsAscend(kRows));

constexpr widgets::StringTable kTexts{kRows};

// The five cases are the Windows IDs with German as primary language (low byte 0x07); the rest get
// English.
Language SystemLanguage() {
  switch (widgets::GetSystemDefaultLangID()) {
    case 1031:
    case 2055:
    case 3079:
    case 4103:
    case 5127:
      return Language::German;
    default:
      return Language::English;
  }
}

}  // namespace

// Never returns null: a negative or unknown id gives "?", which callers can show or convert
// without a test.
const char* GetMessageText(int id) {
  const char* text = id >= 0 ? kTexts.Find(static_cast<unsigned>(id), SystemLanguage()) : nullptr;
  return text != nullptr ? text : "?";
}

}  // namespace korvane::provider_ui
