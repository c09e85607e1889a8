// A database file copied page by page through SQLite's backup API: a plain file copy would
// miss what a live database still holds in its write-ahead log.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "korvane/configdb/statement.h"
#include "korvane/hormak/database_update.h"
#include "korvane/platform/system_message.h"

namespace korvane::hormak {
namespace {

// Owner and group only: the configuration database holds passwords, and so do its copies.
constexpr mode_t kDatabaseFileMode = 0660;

[[noreturn]] void ThrowFileFailure(const std::filesystem::path& file, int errnoValue) {
  const std::uint32_t error = platform::WindowsErrorFromErrno(errnoValue);
  throw UpdateFailure(error,
                      std::string(platform::SystemMessageText(error)) + " (" + file.string() + ")");
}

// The destination exists afterwards with the database's mode, whatever the umask.
void PrepareDestination(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kDatabaseFileMode);
  if (fd < 0) ThrowFileFailure(file, errno);
  const bool moded = ::fchmod(fd, kDatabaseFileMode) == 0;
  const int error = errno;
  ::close(fd);
  if (!moded) ThrowFileFailure(file, error);
}

// The destination's connection holds the backup's outcome.
[[noreturn]] void RaiseBackupFailure(const configdb::CDatabase& to) {
  configdb::RaiseDatabaseError(to.handle(), sqlite3_extended_errcode(to.handle()),
                               "cannot copy the database");
}

}  // namespace

void CopyDatabase(const std::filesystem::path& source, const std::filesystem::path& destination) {
  struct stat st {};
  if (::stat(source.c_str(), &st) != 0) ThrowFileFailure(source, errno);
  configdb::CDatabase from;
  OpenDatabase(from, source, Access::ReadOnly);
  PrepareDestination(destination);
  configdb::CDatabase to;
  OpenDatabase(to, destination, Access::ReadWrite);

  std::unique_ptr<sqlite3_backup, int (*)(sqlite3_backup*)> backup(
      sqlite3_backup_init(to.handle(), "main", from.handle(), "main"), sqlite3_backup_finish);
  if (!backup) RaiseBackupFailure(to);
  const int rc = sqlite3_backup_step(backup.get(), -1);
  sqlite3_backup_finish(backup.release());
  if (rc != SQLITE_DONE) RaiseBackupFailure(to);
}

}  // namespace korvane::hormak
