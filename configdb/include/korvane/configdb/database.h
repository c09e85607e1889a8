// A connection to the configuration database file (SQLite). One thread at a time uses a
// connection and the record sets on it; several connections, in this or other
// processes, may use the same file at once: each statement waits for the others' locks
// up to a busy time-out and then fails with CDBException.
//
// By default a file that does not exist is created with owner and group permissions only
// (it holds passwords), and a file without tables is given the schema and its seed rows.
// Opened with openExisting or openReadOnly, the file must exist and is taken as it is.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/configdb/sql_value.h"

struct sqlite3;

namespace korvane::configdb {

class CDatabase {
 public:
  enum Options : std::uint32_t {
    openReadOnly = 0x0004,
    noOdbcDialog = 0x0008,  // accepted for the callers' sake; no dialog is ever shown
    openExisting = 0x0100,  // read and write, but neither create the file nor the schema
  };

  // How long a statement waits for another connection's lock before it fails.
  static constexpr int kBusyTimeoutMs = 10000;

  CDatabase() = default;
  ~CDatabase();
  CDatabase(const CDatabase&) = delete;
  CDatabase& operator=(const CDatabase&) = delete;

  // Opens the file that the connection text names with "DBQ=<file>;" (an optional leading
  // "ODBC;" is ignored); without DBQ, the default database file. Raises CDBException on
  // failure; returns true otherwise.
  bool OpenEx(std::string_view connect, std::uint32_t options = 0);
  // Opens the given database file (creating it when missing, unless the options say
  // otherwise). Raises CDBException on failure.
  bool OpenFile(const std::filesystem::path& file, std::uint32_t options = 0);

  bool IsOpen() const { return db_ != nullptr; }
  void Close();

  // The connection text it was opened with, and the file.
  const std::string& GetConnect() const { return connect_; }
  const std::filesystem::path& GetFile() const { return file_; }

  // Runs one statement with bound values; raises CDBException on failure.
  void Execute(std::string_view sql, const std::vector<SqlValue>& values = {});
  // Rows changed by the last statement on this connection.
  int GetChanges() const;
  // Key of the row last inserted on this connection.
  std::int64_t GetLastInsertRowId() const;

  sqlite3* handle() const { return db_; }

 private:
  void EnsureSchema(bool created);
  void SwitchToWriteAheadLog();

  sqlite3* db_ = nullptr;
  std::string connect_;
  std::filesystem::path file_;
};

}  // namespace korvane::configdb
