// A savepoint on a connection, rolled back to unless released: inside the update's
// transaction one table's rebuild can fail and be undone alone; on its own it is the
// table's transaction.
#pragma once

#include <sqlite3.h>

#include <string>

#include "korvane/configdb/database.h"

namespace korvane::hormak {

class Savepoint {
 public:
  // Raises CDBException when the savepoint cannot be set.
  Savepoint(configdb::CDatabase& database, std::string name)
      : database_(database), name_(std::move(name)) {
    database_.Execute("SAVEPOINT \"" + name_ + "\"");
  }
  ~Savepoint() {
    if (open_ && database_.IsOpen()) {
      const std::string undo = "ROLLBACK TO \"" + name_ + "\"; RELEASE \"" + name_ + "\"";
      sqlite3_exec(database_.handle(), undo.c_str(), nullptr, nullptr, nullptr);
    }
  }
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;

  // Keeps the work since the savepoint; raises CDBException on failure.
  void Release() {
    database_.Execute("RELEASE \"" + name_ + "\"");
    open_ = false;
  }

 private:
  configdb::CDatabase& database_;
  std::string name_;
  bool open_ = true;
};

}  // namespace korvane::hormak
