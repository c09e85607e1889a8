// Opening the configuration database: created when missing, or, for the dispatcher, only
// as an existing configuration.
#include "qvr_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "korvane/configdb/database_location.h"
#include "korvane/configdb/db_exception.h"
#include "korvane/configdb/statement.h"
#include "korvane/dispatcher_config/qvr_config.h"

namespace korvane::configdb {

namespace {

// One switch for the whole process, not per CQVRConfig object; it is read at each open, so a
// change does not affect connections already open.
std::atomic<bool> existingOnly{false};

[[noreturn]] void Refuse(const std::filesystem::path& file, int code, const std::string& reason) {
  throw CDBException(code, "the configuration database " + file.string() + " " + reason, reason);
}

// The file as the dispatcher may take it: there, not empty, readable.
void CheckFile(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) {
    // errno is saved at once, because building the strings could change it.
    const int error = errno;
    Refuse(file, SQLITE_CANTOPEN,
           error == ENOENT ? "does not exist"
                           : std::string("cannot be read: ") + std::strerror(error));
  }
  if (!S_ISREG(status.st_mode)) Refuse(file, SQLITE_CANTOPEN, "is not a regular file");
  // SQLite accepts a file of 0 bytes as a new, empty database, so it has to be refused here.
  if (status.st_size == 0) Refuse(file, SQLITE_NOTADB, "is empty (0 bytes)");
  // stat follows a symbolic link but this open does not: a link to a regular file passes the
  // checks above and is refused here.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    Refuse(file, SQLITE_CANTOPEN, std::string("cannot be read: ") + std::strerror(errno));
  }
  ::close(fd);
}

// The general table stands for the schema: a database without it is no configuration.
void CheckTables(CDatabase& db, const std::filesystem::path& file) {
  try {
    Statement tables(db.handle(),
                     "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'QVR'");
    if (tables.Step() && tables.Integer(0) > 0) return;
  } catch (const CDBException& e) {
    // SQLite reads the file's header only with the first statement, so a file that is no database
    // may fail here and not at the open.
    Refuse(file, e.m_nRetCode, "cannot be read: " + e.m_strDatabaseError);
  }
  // Stands outside the try block, so that this refusal is not caught and wrapped as a read error.
  Refuse(file, SQLITE_NOTADB, "holds no configuration tables");
}

}  // namespace

void CQVRConfig::SetExistingDatabaseOnly(bool existing) { existingOnly = existing; }

namespace detail {

void OpenConfigurationDatabase(CDatabase& db) {
  if (!existingOnly) {
    db.OpenEx("DSN=MS Access Database;DBQ=" + DatabaseFilePath().string() + ";",
              CDatabase::noOdbcDialog);
    return;
  }
  const std::filesystem::path file = DatabaseFilePath();
  CheckFile(file);
  try {
    db.OpenFile(file, CDatabase::openExisting);
  } catch (const CDBException& e) {
    Refuse(file, e.m_nRetCode, "cannot be opened: " + e.m_strDatabaseError);
  }
  try {
    CheckTables(db, file);
  } catch (...) {
    // The caller owns db and must not be left with an open connection to a refused file; the
    // exception then goes on unchanged.
    db.Close();
    throw;
  }
}

}  // namespace detail
}  // namespace korvane::configdb
