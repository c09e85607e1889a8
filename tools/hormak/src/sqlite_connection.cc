/*
 * Wraps SQLite so that failures come as exceptions in place of result codes. A Connection owns the
 * handle, while Statement and Transaction work on it; when a call fails, ThrowSqliteFailure turns
 * the handle's last error into an UpdateFailure. The destructors ignore result codes, as they may
 * run while another exception is on its way.
 */
#include "korvane/hormak/sqlite_connection.h"

#include <sqlite3.h>

#include "korvane/hormak/update_error.h"

namespace korvane::hormak {
namespace {

// How long a statement waits for another process's lock on the file.
constexpr int kBusyTimeoutMs = 10000;

}  // namespace

// Message and code describe the handle's last call, so this must run before the handle is used
// again; code counts only without a handle.
void ThrowSqliteFailure(sqlite3* db, int code) {
  const char* message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  const int extended = db != nullptr ? sqlite3_extended_errcode(db) : code;
  throw UpdateFailure(extended, message, kSqliteSource);
}

void Connection::Open(const std::filesystem::path& file, Access access) {
  Close();
  // Neither mode includes SQLITE_OPEN_CREATE: a missing file is an error, and no empty database
  // appears in its place.
  const int flags = (access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                    SQLITE_OPEN_NOFOLLOW;
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    const std::string message = "cannot open " + file.string() + ": " +
                                (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // SQLite can hand out a handle even when opening fails, and it still has to be closed; the
    // message was copied before.
    sqlite3_close(db);
    throw UpdateFailure(rc, message, kSqliteSource);
  }
  db_ = db;
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  try {
    // Reading the schema tells a database from any other file; references between tables
    // must not follow a table that is rebuilt.
    Execute("SELECT COUNT(*) FROM sqlite_master; PRAGMA foreign_keys = OFF");
  } catch (...) {
    Close();
    throw;
  }
}

void Connection::Close() {
  if (db_ != nullptr) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

void Connection::Execute(std::string_view sql) {
  if (db_ == nullptr) throw UpdateFailure(SQLITE_MISUSE, "the database is not open", kSqliteSource);
  const std::string text(sql);
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  sqlite3_free(message);
  if (rc != SQLITE_OK) ThrowSqliteFailure(db_, rc);
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  if (db_ == nullptr) throw UpdateFailure(SQLITE_MISUSE, "the database is not open", kSqliteSource);
  const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) ThrowSqliteFailure(db_, rc);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so text need not outlive this call.
  const int rc =
      sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) ThrowSqliteFailure(db_, rc);
  return *this;
}

bool Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  ThrowSqliteFailure(db_, rc);
}

void Statement::Run() {
  while (Step()) {
  }
}

std::optional<std::string> Statement::Text(int column) const {
  // The type is asked before sqlite3_column_text, whose conversion would leave it undefined. The
  // length is asked after it, so that it counts UTF-8 bytes.
  if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::int64_t Statement::Integer(int column) const { return sqlite3_column_int64(stmt_, column); }

Transaction::Transaction(Connection& connection) : connection_(connection) {
  // Takes the write lock at once, so the wait for another process falls here and not on the first
  // change.
  connection_.Execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  if (open_ && connection_.IsOpen()) {
    sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

void Transaction::Commit() {
  connection_.Execute("COMMIT");
  // Cleared only after COMMIT succeeded; after a failed one the destructor still rolls back.
  open_ = false;
}

}  // namespace korvane::hormak
