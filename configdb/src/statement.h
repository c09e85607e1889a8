// A prepared SQLite statement with bound values; raises CDBException with the database's
// error text on any failure. Used on one connection's thread only.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

#include "korvane/configdb/sql_value.h"

namespace korvane::configdb {

[[noreturn]] void RaiseDatabaseError(sqlite3* db, int code, std::string_view what);

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  int ParameterCount() const { return sqlite3_bind_parameter_count(stmt_); }
  // Binds the values to parameters first, first + 1, ...
  void Bind(const std::vector<SqlValue>& values, int first = 1);
  void Bind(int index, const SqlValue& value);
  // Runs one step: true when a row is ready.
  bool Step();
  int ColumnCount() const { return sqlite3_column_count(stmt_); }
  SqlValue Column(int index) const;

 private:
  void RefuseSecondStatement(const char* tail);

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  std::string sql_;
};

}  // namespace korvane::configdb
