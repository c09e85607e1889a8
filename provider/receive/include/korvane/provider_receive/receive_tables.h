// The dispatch tables of the receive path: which handler gets a ROSE invoke by its operation,
// an event report by its family and event, a result by its operation. The tables are data:
// each is one list of rows in a file of its own (src/*_rows.cc), which the handlers of later
// parts of the provider join with a row each. A row whose handler is null is known and
// dropped without a report.
//
// Thread rules: constant data; the handlers run on the dispatch thread under the provider
// lock.
#pragma once

#include <cstdint>
#include <span>

#include "korvane/codec/entry_points.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// A handler of one received unit; the message stays the receive path's.
using UnitHandler = void (*)(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);

struct OperationRow {
  std::int64_t operation;
  UnitHandler handler;
};

// Family: the choiceId of EventSpecificInfo; event: the choiceId inside that family.
struct EventRow {
  std::int32_t family;
  std::int32_t event;
  UnitHandler handler;
};

// ROSE invokes other than event reports (operation 21, which goes by EventRows).
std::span<const OperationRow> InvokeRows();
std::span<const EventRow> EventRows();
// Results, by the operation the invoke table (or the result itself) names.
std::span<const OperationRow> ResultRows();

// The row of the operation or the event; null when the table has none.
const OperationRow* FindOperationRow(std::span<const OperationRow> rows, std::int64_t operation);
const EventRow* FindEventRow(std::int32_t family, std::int32_t event);

}  // namespace korvane::provider
