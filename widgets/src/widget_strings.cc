/*
 * Holds the library's own texts in English and German and hands out the one for the current
 * interface language.
 */
#include "widget_strings.h"

#include "korvane/widgets/string_table.h"

namespace korvane::widgets {
namespace {

// The ids equal the WidgetString values, which count up from kOk = 1: kYes is 5 and finds "&Yes"
// or "&Ja". A new enumerator needs a row under its number.
constexpr StringRow kRows[] = {
    {1, "OK", "OK"},
    {2, "Cancel", "Abbrechen"},
    {3, "&Apply", "&Übernehmen"},
    {4, "Help", "Hilfe"},
    {5, "&Yes", "&Ja"},
    {6, "&No", "&Nein"},
    {7, "&Abort", "&Abbrechen"},
    {8, "&Retry", "&Wiederholen"},
    {9, "&Ignore", "&Ignorieren"},
    {10, "Please enter an integer.", "Bitte geben Sie eine ganze Zahl ein."},
    {11, "Please enter a positive integer.", "Bitte geben Sie eine positive ganze Zahl ein."},
    {12, "Please enter an integer between %1 and %2.",
     "Bitte geben Sie eine ganze Zahl zwischen %1 und %2 ein."},
    {13, "Please enter no more than %1 characters.",
     "Bitte geben Sie nicht mehr als %1 Zeichen ein."},
    {14, "%1\nThis file is set to read-only.\nTry again with a different file name.",
     "%1\nDiese Datei ist schreibgeschützt.\nVersuchen Sie es mit einem anderen Dateinamen."},
};
static_assert(IdsAscend(kRows));

constexpr StringTable kTable{kRows};

}  // namespace

// Placeholders such as %1 come back unfilled, and the language is read anew on each call.
QString WidgetText(WidgetString which) {
  return kTable.Load(static_cast<unsigned>(which), CurrentUiLanguage());
}

}  // namespace korvane::widgets
