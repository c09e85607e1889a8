// The database back end's debug texts and its event: every text is written whole as given
// (they carry their own "Xelt_3rd DBA: " prefix); a database error goes to the event log as
// well, as event 1025 ("DataBase Access: %1") of category 21.
#pragma once

#include <string>
#include <string_view>

#include "korvane/configdb/db_exception.h"

namespace korvane::provider::config_db {

void Trace(std::string_view text);
// "<prefix>Database Exception:\n<error>\n" -- the form every caught database error takes.
std::string DatabaseExceptionText(std::string_view prefix, const configdb::CDBException& e);
// Writes the text as event 1025 (error, category 21) and as trace.
void ReportDatabaseError(const std::string& text);

}  // namespace korvane::provider::config_db
