// Small steps of Save's writes through the table record sets: edit the row shown or add one,
// assign a column only when its value differs, and soft-delete the link rows of entries taken
// out of the store's lists.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "korvane/configdb/database.h"

namespace korvane::provider::config_db {

// Edits the row the record set shows, or starts a new one when it shows none; true for new.
template <class RecordSet>
bool EditOrAddNew(RecordSet& rows) {
  if (rows.IsEOF()) {
    rows.AddNew();
    return true;
  }
  rows.Edit();
  return false;
}

// Assigns the value when the column holds another (always in a new row, whose columns are
// all NULL); true when it assigned.
template <class Field, class Value>
bool AssignIfDifferent(Field& column, const Value& value, bool newRow) {
  if (!newRow && column.value() == value) return false;
  column = value;
  return true;
}

// Soft-deletes the link row (by its key in the entry) of every entry taken out of a list,
// and drops the entries. An entry goes once its row is gone, so that after a database
// error the rest are still there for the next save.
template <class LinkSet, class Entry>
void DeleteLinksOfRemoved(configdb::CDatabase* db, std::vector<std::unique_ptr<Entry>>& removed,
                          const char* keyFilter, std::int32_t Entry::*key) {
  while (!removed.empty()) {
    const Entry& entry = *removed.front();
    if (entry.*key >= 0) {
      LinkSet link(db);
      link.SetFilter(keyFilter, entry.*key);
      link.Open();  // the record set adds the soft-delete condition
      if (!link.IsEOF()) link.Delete();
    }
    removed.erase(removed.begin());
  }
}

}  // namespace korvane::provider::config_db
