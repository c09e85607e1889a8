// A connection to one database file and the statements run on it, over SQLite directly.
// Every SQLite failure raises UpdateFailure with SQLite's extended result code, its
// message and the source "SQLite".
//
// One thread uses a connection and its statements.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace korvane::hormak {

inline constexpr const char* kSqliteSource = "SQLite";

class Connection {
 public:
  enum class Access { ReadOnly, ReadWrite };

  Connection() = default;
  ~Connection() { Close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens an existing database file (never creates one) and reads its schema, so a file
  // that is no database fails here.
  void Open(const std::filesystem::path& file, Access access);
  bool IsOpen() const { return db_ != nullptr; }
  // Closes; an open transaction is rolled back.
  void Close();

  // Runs statements without values.
  void Execute(std::string_view sql);
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::string_view text);
  // true while there is a row.
  bool Step();
  // Runs to the end.
  void Run();
  std::optional<std::string> Text(int column) const;  // nullopt for NULL
  std::int64_t Integer(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// The failure of the connection's last call.
[[noreturn]] void ThrowSqliteFailure(sqlite3* db, int code);

// Rolls back unless committed: a failure or the end of the program anywhere in between
// leaves the database as it was.
class Transaction {
 public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  Connection& connection_;
  bool open_ = true;
};

}  // namespace korvane::hormak
