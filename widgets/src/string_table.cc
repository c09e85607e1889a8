/*
 * Finds texts by id and language, and remembers the one table that LoadString reads in the current
 * UI language.
 */
#include "korvane/widgets/string_table.h"

#include <algorithm>

namespace korvane::widgets {
namespace {

const StringTable* moduleTable = nullptr;

}  // namespace

const char* StringTable::Find(unsigned id, Language language) const {
  // The binary search needs rows in ascending id order. It stops at the first id not below the
  // wanted one, so equality is checked next.
  const auto row =
      std::lower_bound(rows_.begin(), rows_.end(), id,
                       [](const StringRow& r, unsigned wanted) { return r.id < wanted; });
  if (row == rows_.end() || row->id != id) return nullptr;
  // A row without German text gives the English one.
  return language == Language::German && row->german != nullptr ? row->german : row->english;
}

QString StringTable::Load(unsigned id, Language language) const {
  const char* text = Find(id, language);
  return text != nullptr ? QString::fromUtf8(text) : QString();
}

// Only the pointer is kept, so the table must outlive its use.
void SetModuleStringTable(const StringTable* table) { moduleTable = table; }

const StringTable* ModuleStringTable() { return moduleTable; }

QString LoadString(unsigned id) {
  return moduleTable != nullptr ? moduleTable->Load(id, CurrentUiLanguage()) : QString();
}

}  // namespace korvane::widgets
