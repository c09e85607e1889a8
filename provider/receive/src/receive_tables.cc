/*
 * Finds the table row for an operation or an event by linear search; the first match wins, and
 * nullptr means there is no row.
 */
#include "korvane/provider_receive/receive_tables.h"

#include <algorithm>

namespace korvane::provider {

// The returned pointer refers into the caller's rows, so their storage must outlive it.
const OperationRow* FindOperationRow(std::span<const OperationRow> rows, std::int64_t operation) {
  const auto row = std::find_if(rows.begin(), rows.end(),
                                [&](const OperationRow& r) { return r.operation == operation; });
  return row == rows.end() ? nullptr : &*row;
}

const EventRow* FindEventRow(std::int32_t family, std::int32_t event) {
  const std::span<const EventRow> rows = EventRows();
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const EventRow& r) {
    return r.family == family && r.event == event;
  });
  return row == rows.end() ? nullptr : &*row;
}

}  // namespace korvane::provider
