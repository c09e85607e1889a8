// A prepared statement on one connection: bound values, steps, column reads. Any failure
// raises CDBException with the database's error text; so does a statement on a connection
// that is not open. Used on its connection's thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/configdb/sql_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace korvane::configdb {

// Raises CDBException for the failed call with result `code`: "<what>: <database's text>".
[[noreturn]] void RaiseDatabaseError(sqlite3* db, int code, std::string_view what);

class Statement {
 public:
  // The text holds exactly one statement; a second one is refused rather than skipped.
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  int ParameterCount() const;
  // Binds the values to parameters first, first + 1, ...
  void Bind(const std::vector<SqlValue>& values, int first = 1);
  Statement& Bind(int index, const SqlValue& value);
  // Runs one step: true when a row is ready.
  bool Step();
  // Steps to the end, leaving any rows unread.
  void Run();
  // Back to before the first step; the bound values stay.
  void Reset();

  int ColumnCount() const;
  SqlValue Column(int index) const;
  std::optional<std::string> Text(int index) const;  // nullopt for NULL
  std::int64_t Integer(int index) const;             // 0 for NULL

 private:
  void RefuseSecondStatement(const char* tail);

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  std::string sql_;
};

}  // namespace korvane::configdb
