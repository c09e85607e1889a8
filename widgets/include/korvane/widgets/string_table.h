// Numbered user texts in English and German: one data table per deliverable, where
// Windows had a string table resource per language. Texts are UTF-8.
//
// A deliverable installs its table once when it starts (SetModuleStringTable); LoadString
// then gives the text of a number in the user-interface language, as a resource string
// load does. User-interface thread only.
#pragma once

#include <QString>
#include <span>

#include "korvane/widgets/language.h"

namespace korvane::widgets {

struct StringRow {
  unsigned id;
  const char* english;
  const char* german;
};

// For a static_assert beside each table: ids ascend and none repeats.
constexpr bool IdsAscend(std::span<const StringRow> rows) {
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (rows[i - 1].id >= rows[i].id) return false;
  }
  return true;
}

class StringTable {
 public:
  // The rows must stay alive (a table is static data) and ascend by id.
  constexpr explicit StringTable(std::span<const StringRow> rows) : rows_(rows) {}

  // The text of the number in that language; null when the table has no such number.
  const char* Find(unsigned id, Language language) const;
  // As Find, empty when there is none.
  QString Load(unsigned id, Language language) const;

 private:
  std::span<const StringRow> rows_;
};

// The running deliverable's table; null until one is installed.
void SetModuleStringTable(const StringTable* table);
const StringTable* ModuleStringTable();

// The module table's text of the number in the user-interface language; empty when the
// table has none (or no table is installed).
QString LoadString(unsigned id);

}  // namespace korvane::widgets
