// Macros that turn a column list of columns.h into the members of a table record set,
// their binding and their count. Members start as the table classes want them: texts
// empty, numbers and flags 0, dates the current time.
#pragma once

#include <cstdint>
#include <string>

#include "korvane/configdb/date_time.h"
#include "korvane/configdb/field.h"
#include "korvane/configdb/field_exchange.h"

namespace korvane::configdb {

inline std::int32_t InitialKey() { return 0; }
inline std::int32_t InitialLong() { return 0; }
inline std::int32_t InitialInt() { return 0; }
inline std::uint8_t InitialByte() { return 0; }
inline bool InitialBool() { return false; }
inline double InitialDouble() { return 0.0; }
inline std::string InitialText() { return {}; }
inline DateTime InitialDate() { return DateTime::Now(); }

}  // namespace korvane::configdb

// One public member per column, named as the column.
#define KORVANE_CONFIGDB_MEMBER(kind, name) \
  ::korvane::configdb::kind##Field name{::korvane::configdb::Initial##kind()};
// Binds the member to the column "[name]".
#define KORVANE_CONFIGDB_EXCHANGE(kind, name) \
  ::korvane::configdb::RFX_##kind(pFX, "[" #name "]", name);
// Counts the columns: 0 KORVANE_..._COLUMNS(KORVANE_CONFIGDB_COUNT).
#define KORVANE_CONFIGDB_COUNT(kind, name) +1
