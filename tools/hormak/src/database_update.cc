/*
 * Compares the version rows of two SQLite databases and, when the update is newer, rebuilds the
 * installed tables to the update's definitions inside one transaction. UpdateDatabase drives the
 * run: CheckDatabaseVersion picks the branch, UpdateTable wraps RebuildTable in a savepoint for
 * each table, SetDatabaseVersion writes the version row, and the commit follows. Failures travel
 * as exceptions to Attempt, which turns them into an error box and then a retry, an ignore or
 * EndProgram. OldConnection is written and NewConnection is just read; both must be open before
 * UpdateDatabase is called.
 */
#include "korvane/hormak/database_update.h"

#include <optional>

#include "korvane/configdb/statement.h"
#include "korvane/configdb/transaction.h"
#include "korvane/hormak/table_definition.h"
#include "korvane/tools/ascii_case.h"
#include "savepoint.h"

namespace korvane::hormak {
namespace {

using configdb::Statement;

// Runs the action; what it raised, as its error box reports it.
std::optional<UpdateFailure> FailureOf(const std::function<void()>& action) {
  // EndProgram is neither of the two caught types, so it passes through here and unwinds the
  // caller's savepoint and transaction.
  try {
    action();
    return std::nullopt;
  } catch (const UpdateFailure& failure) {
    return failure;
  } catch (const configdb::CDBException& failure) {
    return SqliteFailure(failure);
  }
}

// A missing row gives nullopt, while a NULL text gives an empty string that later fails for lack
// of dots.
std::optional<std::string> FirstVersionText(configdb::CDatabase& connection) {
  Statement query(connection.handle(), kVersionQuery);
  if (!query.Step()) return std::nullopt;
  return query.Text(0).value_or("");  // a NULL version is as malformed as an empty one
}

// The installed table of that name as SQLite compares names, in its own spelling.
std::optional<std::string> InstalledTableName(configdb::CDatabase& connection,
                                              const std::string& name) {
  Statement query(connection.handle(),
                  "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 "
                  "COLLATE NOCASE");
  query.Bind(1, name);
  if (!query.Step()) return std::nullopt;
  return query.Text(0);
}

// The columns of the new definition that the installed table has too, by name.
std::vector<std::string> KeptColumns(configdb::CDatabase& connection, const std::string& installed,
                                     const TableDefinition& definition) {
  const std::vector<std::string> old = ReadColumnNames(connection.handle(), installed);
  std::vector<std::string> kept;
  // The list follows the order and spelling of the new definition. With new columns sItem, sTxt,
  // sNew and old columns STXT, SITEM the result is sItem, sTxt; sNew has no match and is left to
  // its default.
  for (const ColumnDefinition& column : definition.columns) {
    for (const std::string& oldColumn : old) {
      if (tools::SameIgnoringAsciiCase(column.name, oldColumn)) {
        kept.push_back(column.name);
        break;
      }
    }
  }
  return kept;
}

// An empty list gives an empty text, which is no valid column list in SQL, so RebuildTable tests
// for that before it calls this.
std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + QuotedName(name);
  return list;
}

}  // namespace

// An overflow (number 6) raised by the tool itself reads, for Update, as 6, the description, an
// empty line and "in DatabaseUpdate"; StartUp shows just the number and the description.
std::string ErrorBoxText(const UpdateFailure& failure, ErrorPlace place) {
  std::string text = std::to_string(failure.number()) + "\n" + failure.description();
  switch (place) {
    case ErrorPlace::StartUp:
      return text;
    case ErrorPlace::Update:
      return text + "\n\nin " + failure.source();
    case ErrorPlace::Copy:
      return text + "\n\nDatabase can not saved!\nDatabase update aborted!";
  }
  return text;
}

// Retry calls the action again from its start, so an action must undo its own partial work when it
// throws. UpdateTable does so by creating its savepoint inside the action.
bool DatabaseUpdate::Attempt(ErrorPlace place, const std::function<void()>& action) {
  for (;;) {
    const std::optional<UpdateFailure> failure = FailureOf(action);
    if (!failure) return true;
    switch (host_.ErrorBox(ErrorBoxText(*failure, place))) {
      case ErrorAnswer::Abort:
        throw EndProgram{};
      case ErrorAnswer::Retry:
        continue;
      case ErrorAnswer::Ignore:
        return false;
    }
  }
}

// Opened for writing, because the rebuilds and the version row go into this database.
void DatabaseUpdate::OpenOldDatabase() {
  OpenDatabase(OldConnection, SystemDirectory / kInstalledFile, Access::ReadWrite);
}

void DatabaseUpdate::OpenNewDatabase() {
  OpenDatabase(NewConnection, SystemDirectory / kUpdateFile, Access::ReadOnly);
}

void DatabaseUpdate::CloseConnections() {
  OldConnection.Close();
  NewConnection.Close();
}

CheckResult DatabaseUpdate::CheckDatabaseVersion() {
  host_.AddTrace("Check Database Version");
  const std::optional<std::string> installedText = FirstVersionText(OldConnection);
  if (!installedText) return CheckResult::kTooOld;
  // An installed "1.0.14" gives nullopt, as build 14 is below 15, and ends in kTooOld; "1.0.15"
  // goes on to the comparison. A part beyond 16 bits raises UpdateFailure, which reaches the
  // Attempt in UpdateDatabase.
  const std::optional<InstalledVersion> installed = JudgeInstalledVersion(*installedText);
  if (!installed) return CheckResult::kTooOld;
  const std::optional<std::string> updateText = FirstVersionText(NewConnection);
  if (!updateText) return CheckResult::kTooOld;
  return JudgeUpdateVersion(*installed, *updateText);
}

void DatabaseUpdate::UpdateDatabase() {
  // Stays empty when the user ignores a failed check. An empty optional equals none of the
  // results, so no branch below runs and neither database is touched.
  std::optional<CheckResult> result;
  Attempt(ErrorPlace::Update, [&] { result = CheckDatabaseVersion(); });
  if (result == CheckResult::kUpdate) {
    // Every table and the version in one transaction: a run that ends part way (killed,
    // aborted, its window closed) leaves the installed database as it was, never some
    // tables rebuilt and others not.
    std::optional<configdb::Transaction> whole;
    // Begun before the first rebuild so that the savepoint of each UpdateTable nests in it;
    // releasing a savepoint then makes nothing permanent before the commit.
    Attempt(ErrorPlace::Update, [&] { whole.emplace(OldConnection); });
    std::vector<std::string> tables;
    Attempt(ErrorPlace::Update, [&] { tables = OrdinaryTables(NewConnection); });
    for (const std::string& name : tables) {
      host_.SetStatus("Update database table: " + name);
      host_.ProcessEvents();
      host_.AddTrace("");
      host_.AddTrace("********** Update database table: " + name + " **********");
      host_.SetStatus("Update database table: " + name);
      UpdateTable(name);
      host_.SetStatus("Table updated!");
      host_.AddTrace("********** Table updated! **********");
    }
    host_.AddTrace("");
    Attempt(ErrorPlace::Update, [&] { SetDatabaseVersion(NewVersion); });
    if (whole && !Attempt(ErrorPlace::Update, [&] { whole->Commit(); })) {
      whole.reset();  // rolled back: the database stays as it was
      host_.SetStatus("Database not updated!");
      host_.AddTrace("Database not updated!");
    } else {
      host_.SetStatus("Database updated!");
      host_.AddTrace("Database updated!");
    }
  } else if (result == CheckResult::kTooOld) {
    // The copy opens both files on connections of its own, so these are closed first. They stay
    // closed afterwards, also when the user answers No.
    CloseConnections();
    host_.AddTrace("Current database can not updated!!");
    host_.AddTrace("Current database Version is to small!!");
    if (host_.AskYesNo("Replace existing database by new database?\n\n"
                       "Configuration data will be lost!")) {
      host_.SetStatus("Copy new Database");
      host_.AddTrace("Copy new Database!");
      CopyDatabaseFile(SystemDirectory / kUpdateFile, SystemDirectory / kInstalledFile);
    }
  } else if (result == CheckResult::kCurrent) {
    host_.SetStatus("Database has the current version!");
    host_.AddTrace("Database has the current version!");
  }
  host_.AddTrace("");
}

void DatabaseUpdate::UpdateTable(const std::string& name) {
  Attempt(ErrorPlace::Update, [&] {
    // When RebuildTable throws, this object is destroyed before Attempt shows the box, so no
    // savepoint stays open while the user decides, and a Retry begins with a new one.
    Savepoint table(OldConnection, "UpdateTable");
    RebuildTable(name);
    table.Release();
  });
  host_.ProcessEvents();
}

void DatabaseUpdate::RebuildTable(const std::string& name) {
  // The definition is read and its CREATE statement built before the installed database is
  // changed, so a table that cannot be built again fails with its old form untouched.
  const TableDefinition definition = ReadTableDefinition(NewConnection.handle(), name);
  const std::string create = CreateTableStatement(definition);
  const std::string table = QuotedName(name);
  const std::string temporary = QuotedName("TMP_" + name);

  const std::optional<std::string> installed = InstalledTableName(OldConnection, name);
  std::vector<std::string> kept;
  if (installed) {
    kept = KeptColumns(OldConnection, *installed, definition);
    host_.AddTrace("Copy table from " + name + " to TMP_" + name);
    // CREATE TABLE AS SELECT carries over column names and rows but no keys, defaults or indexes,
    // which is enough for a holding place.
    OldConnection.Execute("CREATE TABLE " + temporary + " AS SELECT * FROM " +
                          QuotedName(*installed));
    host_.AddTrace("Delete table " + name);
    host_.ProcessEvents();
    // Dropping the table also drops its indexes, which frees the table name and the index names
    // for the statements below.
    OldConnection.Execute("DROP TABLE " + QuotedName(*installed));
  }
  for (const ColumnDefinition& column : definition.columns) {
    host_.AddTrace("Create column " + column.name);
    // The dereference relies on CreateTableStatement having run above: it raises for a default
    // that is no literal, so LiteralDefault has a value here.
    if (column.defaultValue)
      host_.AddTrace("Set Default = " + *LiteralDefault(*column.defaultValue));
  }
  for (const IndexDefinition& index : definition.indexes)
    host_.AddTrace("Create index " + index.name);
  host_.AddTrace("Table " + name + " to database append");
  OldConnection.Execute(create);
  for (const IndexDefinition& index : definition.indexes) {
    OldConnection.Execute(CreateIndexStatement(name, index));
  }
  if (installed) {
    host_.AddTrace("Copy data from TMP_" + name + " to " + name);
    if (!kept.empty()) {
      // The same list names the target and the source columns, so values are matched by name and a
      // changed column order does no harm. Without a shared column nothing is copied and the new
      // table starts empty.
      const std::string columns = NameList(kept);
      OldConnection.Execute("INSERT INTO " + table + " (" + columns + ") SELECT " + columns +
                            " FROM " + temporary);
    }
    host_.AddTrace("Delete Table TMP_" + name);
    OldConnection.Execute("DROP TABLE " + temporary);
  }
}

void DatabaseUpdate::SetDatabaseVersion(std::string& version) {
  // The text found is stored in the caller's string, so NewVersion holds it from then on and a
  // Retry skips this query.
  if (version.empty()) {
    Statement query(NewConnection.handle(), kVersionQuery);
    std::optional<std::string> text = query.Step() ? query.Text(0) : std::nullopt;
    if (!text || text->empty()) {
      throw UpdateFailure(kErrorNoVersionRow, "The update database holds no version.");
    }
    version = std::move(*text);
  }
  Statement count(OldConnection.handle(), kCountQuery);
  const std::int64_t rows = count.Step() ? count.Integer(0) : 0;
  // COUNT gives one row even when nothing matches, so zero selects the INSERT. Otherwise the
  // UPDATE sets every matching row, duplicates included.
  if (rows == 0) {
    OldConnection.Execute(
        "INSERT INTO INI (sAppId, sTopic, sItem, sTxt) "
        "VALUES ('Global', 'System', 'DBVersion', ?1)",
        {version});
  } else {
    OldConnection.Execute(
        "UPDATE INI SET sTxt = ?1 "
        "WHERE sAppId = 'Global' AND sTopic = 'System' AND sItem = 'DBVersion'",
        {version});
  }
  host_.AddTrace("Set database version to: " + version);
}

int DatabaseUpdate::CopyDatabaseFile(const std::filesystem::path& source,
                                     const std::filesystem::path& destination) {
  for (;;) {
    const std::optional<UpdateFailure> failure =
        FailureOf([&] { CopyDatabase(source, destination); });
    if (!failure) return 0;
    switch (host_.ErrorBox(ErrorBoxText(*failure, ErrorPlace::Copy))) {
      case ErrorAnswer::Abort:
        host_.Inform("Plesae start Setup again!");
        // Zero means success to the caller, so a failure that carries the number 0 is returned as
        // -1.
        return failure->number() != 0 ? static_cast<int>(failure->number()) : -1;
      case ErrorAnswer::Retry:
        continue;
      case ErrorAnswer::Ignore:
        return 0;
    }
  }
}

bool IsAtNoKnownVersion(const std::filesystem::path& file) {
  try {
    configdb::CDatabase database;
    OpenDatabase(database, file, Access::ReadOnly);
    const std::optional<std::string> version = FirstVersionText(database);
    if (!version) return true;
    // Just the dots are tested, not the numbers: "1.2" has one dot and counts as unknown, while
    // "0.0.0" passes on to the search for leftover tables.
    const VersionText parts = ReadVersionText(*version);
    if (!parts.hasFirstDot || !parts.hasSecondDot) return true;
    // A bare underscore in LIKE matches any character, hence the escape: TMP_INI is found, TMPXINI
    // is not.
    Statement leftovers(database.handle(),
                        "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                        "AND name LIKE 'TMP\\_%' ESCAPE '\\'");
    return leftovers.Step() && leftovers.Integer(0) > 0;
  } catch (const UpdateFailure&) {
    return false;
  } catch (const configdb::CDBException&) {
    return false;  // no INI table, or no database: the copy and the opening report it
  }
}

std::vector<std::string> OrdinaryTables(configdb::CDatabase& connection) {
  // Names that begin with sqlite_ are reserved by SQLite and cannot be created by a statement, so
  // a rebuild of sqlite_sequence, for example, would fail.
  Statement query(connection.handle(),
                  "SELECT name FROM sqlite_master WHERE type = 'table' "
                  "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                  "AND sql NOT LIKE 'CREATE VIRTUAL TABLE%' ORDER BY rowid");
  std::vector<std::string> names;
  while (query.Step()) names.push_back(query.Text(0).value_or(""));
  return names;
}

}  // namespace korvane::hormak
