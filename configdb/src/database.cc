#include "korvane/configdb/database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

#include "korvane/configdb/database_location.h"
#include "korvane/configdb/db_exception.h"
#include "korvane/configdb/schema.h"
#include "korvane/configdb/statement.h"
#include "korvane/platform/locations.h"

namespace korvane::configdb {
namespace {

// Owner and group may read and write; nobody else: the file holds passwords.
constexpr mode_t kDatabaseFileMode = 0660;

// The file a connection text names with "DBQ=<file>;": everything after "DBQ=" up to the
// text's last ";" (a path may hold semicolons); none without DBQ.
std::filesystem::path FileOfConnectString(std::string_view connect) {
  const auto at = connect.find("DBQ=");
  if (at == std::string_view::npos) return DatabaseFilePath();
  std::string_view file = connect.substr(at + 4);
  const auto end = file.rfind(';');
  if (end != std::string_view::npos) file = file.substr(0, end);
  return std::filesystem::path(file);
}

// Creates the file when it does not exist; true when this call created it.
bool CreateFileIfMissing(const std::filesystem::path& file) {
  if (file.has_parent_path()) platform::CreateDirectories(file.parent_path());
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kDatabaseFileMode);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    throw CDBException(SQLITE_CANTOPEN, "cannot create the database file " + file.string() + ": " +
                                            std::strerror(errno));
  }
  // The process's umask may have taken the group's bits away; the group needs them.
  ::fchmod(fd, kDatabaseFileMode);
  ::close(fd);
  return true;
}

}  // namespace

CDatabase::~CDatabase() { Close(); }

bool CDatabase::OpenEx(std::string_view connect, std::uint32_t options) {
  if (connect.substr(0, 5) == "ODBC;") connect.remove_prefix(5);
  OpenFile(FileOfConnectString(connect), options);
  connect_ = std::string(connect);
  return true;
}

bool CDatabase::OpenFile(const std::filesystem::path& file, std::uint32_t options) {
  Close();
  const bool readOnly = (options & openReadOnly) != 0;
  const bool asItIs = readOnly || (options & openExisting) != 0;
  const bool created = !asItIs && CreateFileIfMissing(file);

  const int flags =
      (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOFOLLOW;
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    throw CDBException(rc, "cannot open the database " + file.string() + ": " + message,
                       std::move(message));
  }
  db_ = db;
  file_ = file;
  connect_ = "DSN=MS Access Database;DBQ=" + file.string() + ";";
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  try {
    if (!asItIs) EnsureSchema(created);
  } catch (...) {
    Close();
    throw;
  }
  return true;
}

void CDatabase::EnsureSchema(bool created) {
  bool empty = created;
  if (!empty) {
    Statement count(db_, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'");
    empty = count.Step() && std::get<std::int64_t>(count.Column(0)) == 0;
  }
  if (!empty) return;
  SwitchToWriteAheadLog();
  CreateSchema(db_);
}

// Write-ahead logging lets readers and one writer of other processes work at once. Changing
// the journal mode does not wait on SQLite's busy handler, so when another process is
// setting up the same new file at this moment, try again until the busy timeout runs out.
void CDatabase::SwitchToWriteAheadLog() {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  for (;;) {
    try {
      Statement(db_, "PRAGMA journal_mode = WAL").Run();
      return;
    } catch (const CDBException& e) {
      if ((e.m_nRetCode & 0xFF) != SQLITE_BUSY || std::chrono::steady_clock::now() > deadline) {
        throw;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

void CDatabase::Close() {
  if (db_ != nullptr) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

void CDatabase::Execute(std::string_view sql, const std::vector<SqlValue>& values) {
  Statement statement(db_, sql);
  if (statement.ParameterCount() != static_cast<int>(values.size())) {
    throw CDBException(SQLITE_MISUSE, "the statement takes " +
                                          std::to_string(statement.ParameterCount()) + " values, " +
                                          std::to_string(values.size()) + " given");
  }
  statement.Bind(values);
  statement.Run();
}

int CDatabase::GetChanges() const { return db_ != nullptr ? sqlite3_changes(db_) : 0; }

std::int64_t CDatabase::GetLastInsertRowId() const {
  return db_ != nullptr ? sqlite3_last_insert_rowid(db_) : 0;
}

}  // namespace korvane::configdb
