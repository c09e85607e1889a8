// One step of a cascaded delete: the live rows of a dependent table that match a
// condition, visited in order on the deleting record set's connection.
#pragma once

#include <utility>
#include <vector>

#include "korvane/configdb/database.h"
#include "korvane/configdb/sql_value.h"

namespace korvane::configdb {

template <class RecordSet, class Action>
void ForEachLiveRow(CDatabase* database, const char* condition, std::vector<SqlValue> values,
                    Action&& action) {
  RecordSet rows(database);
  rows.SetFilter(condition, std::move(values));
  rows.Open();
  while (!rows.IsEOF()) {
    action(rows);
    rows.MoveNext();
  }
}

// The action of most steps: the dependent row's own delete.
inline constexpr auto kDeleteRow = [](auto& rows) { rows.Delete(); };

}  // namespace korvane::configdb
