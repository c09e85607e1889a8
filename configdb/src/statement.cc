/*
 * Wraps one prepared SQLite statement. The constructor compiles the text, Bind fills parameters
 * counted from 1, Step or Run executes it, and Column, Text and Integer read the current row by
 * indexes counted from 0. Those reads need a Step that has just returned true. Failures to
 * prepare, bind or step become a CDBException through RaiseDatabaseError. Reset allows another run
 * and leaves the bound values in place.
 */
#include "korvane/configdb/statement.h"

#include <sqlite3.h>

#include <string>
#include <type_traits>

#include "korvane/configdb/db_exception.h"

namespace korvane::configdb {

void RaiseDatabaseError(sqlite3* db, int code, std::string_view what) {
  std::string text(what);
  text += ": ";
  // Copied at once, because later calls on the connection overwrite SQLite's message. Without a
  // connection the text can come only from the code.
  std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  text += message;
  throw CDBException(code, std::move(text), std::move(message));
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db), sql_(sql) {
  if (db_ == nullptr) throw CDBException(SQLITE_MISUSE, "the database is not open");
  const char* tail = nullptr;
  // Compiles the member copy, not the caller's text, so tail points into sql_ and
  // RefuseSecondStatement can measure what is left against its end.
  const int rc = sqlite3_prepare_v2(db_, sql_.data(), static_cast<int>(sql_.size()), &stmt_, &tail);
  if (rc != SQLITE_OK) RaiseDatabaseError(db_, rc, "cannot prepare \"" + sql_ + "\"");
  RefuseSecondStatement(tail);
}

// A statement runs one statement: a second one in the text would be skipped while the call
// reports success, so the text is refused. Blanks, semicolons and comments may follow.
void Statement::RefuseSecondStatement(const char* tail) {
  const char* end = sql_.data() + sql_.size();
  while (tail != nullptr && tail < end) {
    sqlite3_stmt* next = nullptr;
    const char* after = nullptr;
    // Compiling the rest is the test: blanks, comments and lone semicolons give SQLITE_OK with a
    // null statement. Trailing text that doesn't compile is refused as well.
    const int rc = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &next, &after);
    const bool isStatement = next != nullptr;
    sqlite3_finalize(next);
    if (rc != SQLITE_OK || isStatement) {
      // The destructor doesn't run when the constructor throws, so the first statement has to be
      // released here.
      sqlite3_finalize(stmt_);
      stmt_ = nullptr;
      throw CDBException(SQLITE_ERROR, "\"" + sql_ + "\" holds more than one statement");
    }
    // Without progress the loop would compile the same text forever.
    if (after == tail) break;
    tail = after;
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

int Statement::ParameterCount() const { return sqlite3_bind_parameter_count(stmt_); }

int Statement::ColumnCount() const { return sqlite3_column_count(stmt_); }

void Statement::Bind(const std::vector<SqlValue>& values, int first) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    Bind(first + static_cast<int>(i), values[i]);
  }
}

Statement& Statement::Bind(int index, const SqlValue& value) {
  const int rc = std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          return sqlite3_bind_null(stmt_, index);
        } else if constexpr (std::is_same_v<V, std::int64_t>) {
          return sqlite3_bind_int64(stmt_, index, v);
        } else if constexpr (std::is_same_v<V, double>) {
          return sqlite3_bind_double(stmt_, index, v);
        } else {
          // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's value may be gone by the
          // time Step runs.
          return sqlite3_bind_text(stmt_, index, v.data(), static_cast<int>(v.size()),
                                   SQLITE_TRANSIENT);
        }
      },
      value);
  if (rc != SQLITE_OK) RaiseDatabaseError(db_, rc, "cannot bind a value of \"" + sql_ + "\"");
  return *this;
}

bool Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  RaiseDatabaseError(db_, rc, "\"" + sql_ + "\" failed");
}

void Statement::Run() {
  while (Step()) {
  }
}

// The result of the last step was reported by Step already; a reset only rewinds.
void Statement::Reset() { sqlite3_reset(stmt_); }

SqlValue Statement::Column(int index) const {
  switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_INTEGER:
      return std::int64_t{sqlite3_column_int64(stmt_, index)};
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt_, index);
    case SQLITE_NULL:
      return std::monostate{};
    default:
      // Text comes back empty only for NULL, which the case above has taken. Blobs also land here
      // and are returned as strings.
      return *Text(index);
  }
}

std::optional<std::string> Statement::Text(int index) const {
  if (sqlite3_column_type(stmt_, index) == SQLITE_NULL) return std::nullopt;
  // Must come before the size is read: fetching the text may convert the value, and the byte count
  // has to be that of the converted text.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  const int size = sqlite3_column_bytes(stmt_, index);
  return std::string(text != nullptr ? text : "", static_cast<std::size_t>(size));
}

// SQLite reads NULL as 0 here; use Column or Text where the two must be told apart.
std::int64_t Statement::Integer(int index) const { return sqlite3_column_int64(stmt_, index); }

}  // namespace korvane::configdb
