// The database side of the update tool: opens the installed database TolvarClient.mdb and
// the update database TolvarClient_Update.mdb in the system directory, and brings the
// installed one to the update's schema, keeping its rows.
//
// - CheckDatabaseVersion decides from the two version rows ([INI] Global/System/DBVersion).
// - UpdateDatabase rebuilds every ordinary table of the update database in the installed
//   one (UpdateTable) and writes the new version (SetDatabaseVersion); offers to replace
//   an installed database that is too old; does nothing to a current one.
// - UpdateDatabase runs every table's rebuild and the version in one transaction, committed
//   at the end: a run that ends part way (killed, Abort, the main window closed) leaves the
//   old schema with its rows, never a mix of rebuilt and old tables.
// - UpdateTable rebuilds one table under a savepoint: its rows move to TMP_<name>, the
//   table is created anew from the update's definition with its indexes, the rows come
//   back by column name (columns the new definition drops stay behind, new ones take their
//   default) and TMP_<name> goes. A failure rolls that table back before the error box.
// - CopyDatabaseFile copies a database through SQLite's backup API, so the pages still in
//   a live database's write-ahead log come along; the copy gets the mode 0660.
//
// Failures (UpdateFailure, and the database layer's CDBException) are reported in the host's
// error boxes; Abort and a closed main window raise
// EndProgram. User-interface thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "korvane/configdb/database.h"
#include "korvane/configdb/database_location.h"
#include "korvane/hormak/database_access.h"
#include "korvane/hormak/update_error.h"
#include "korvane/hormak/update_host.h"
#include "korvane/hormak/version_text.h"

namespace korvane::hormak {

inline constexpr const char* kInstalledFile = configdb::kDatabaseFileName;
inline constexpr const char* kUpdateFile = "TolvarClient_Update.mdb";
inline constexpr const char* kBackupFile = "TolvarClient.bak";

inline constexpr const char* kVersionQuery =
    "SELECT sTxt FROM INI WHERE sAppId = 'Global' AND sTopic = 'System' AND sItem = 'DBVersion'";
inline constexpr const char* kCountQuery =
    "SELECT COUNT(*) AS ANZ FROM INI WHERE sAppId = 'Global' AND sTopic = 'System' AND "
    "sItem = 'DBVersion'";

// Which error box reports a failure, and so its text.
enum class ErrorPlace { StartUp, Update, Copy };
std::string ErrorBoxText(const UpdateFailure& failure, ErrorPlace place);

class DatabaseUpdate {
 public:
  explicit DatabaseUpdate(UpdateHost& host) : host_(host) {}

  // The program's state.
  std::filesystem::path SystemDirectory;
  std::string NewVersion;  // written as the new version; empty: the update database's
  configdb::CDatabase OldConnection;
  configdb::CDatabase NewConnection;

  // Raise UpdateFailure.
  void OpenOldDatabase();
  void OpenNewDatabase();

  void UpdateDatabase();
  CheckResult CheckDatabaseVersion();
  void UpdateTable(const std::string& name);
  // Fills an empty version with the update database's.
  void SetDatabaseVersion(std::string& version);
  // 0 when the copy was made or the user ignored its failure, else the error number (the
  // user chose Abort, after the box that asks to start Setup again).
  int CopyDatabaseFile(const std::filesystem::path& source,
                       const std::filesystem::path& destination);
  void CloseConnections();

  // Runs the action until it succeeds, Retry running it again; false when the user chose
  // Ignore; Abort raises EndProgram.
  bool Attempt(ErrorPlace place, const std::function<void()>& action);

 private:
  void RebuildTable(const std::string& name);

  UpdateHost& host_;
};

// True when the database opens but is at no version this tool knows: its version row is
// missing or has fewer than three parts, or it holds a table that a rebuild left behind
// (TMP_<name>). Such a database must not replace the last good backup. False when it cannot
// be opened or read at all: the backup's copy then says why.
bool IsAtNoKnownVersion(const std::filesystem::path& file);

// The ordinary tables of a database (no system tables, views or virtual tables), in the
// order they were created.
std::vector<std::string> OrdinaryTables(configdb::CDatabase& connection);

// Copies a database file through SQLite's backup API into `destination` (created when
// missing), which gets the mode 0660. Raises UpdateFailure.
void CopyDatabase(const std::filesystem::path& source, const std::filesystem::path& destination);

}  // namespace korvane::hormak
