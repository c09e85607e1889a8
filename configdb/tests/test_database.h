// A connection to the test case's own database file, with small helpers to insert rows
// and count them directly in SQL.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "korvane/configdb/configdb.h"

namespace korvane::configdb::testing {

inline std::int64_t ScalarOf(CDatabase& db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &stmt, nullptr);
  std::int64_t value = -1;
  if (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  return value;
}

inline std::string TextOf(CDatabase& db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &stmt, nullptr);
  std::string value = "<no row>";
  if (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(stmt, 0);
    value = text != nullptr ? reinterpret_cast<const char*>(text) : "<null>";
  }
  sqlite3_finalize(stmt);
  return value;
}

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override { db.OpenEx(DefaultConnectString()); }

  std::int64_t Scalar(const std::string& sql) { return ScalarOf(db, sql); }
  std::string Text(const std::string& sql) { return TextOf(db, sql); }
  void SetSyncCounter(std::int64_t value) {
    db.Execute("UPDATE [SyncDatabase] SET iValue = ? WHERE sTopic = 'Global'", {value});
  }

  // Inserts through the record set (stamped, may reuse) and returns the key.
  template <class Table, class Fill>
  std::int32_t Insert(Fill&& fill) {
    Table rs(&db);
    rs.m_strFilter = "1 = 0";
    rs.Open();
    rs.AddNew();
    fill(rs);
    EXPECT_TRUE(rs.Update());
    rs.MoveLast();
    return rs.Key();
  }

  CDatabase db;
};

}  // namespace korvane::configdb::testing
