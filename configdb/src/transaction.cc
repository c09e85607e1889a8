/*
 * Ties a write transaction to a scope: the destructor rolls back unless Commit has succeeded or
 * the database is already closed.
 */
#include "korvane/configdb/transaction.h"

#include <sqlite3.h>

namespace korvane::configdb {

Transaction::Transaction(CDatabase& database) : database_(database) {
  database_.Execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  if (open_ && database_.IsOpen()) {
    sqlite3_exec(database_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

void Transaction::Commit() {
  database_.Execute("COMMIT");
  open_ = false;
}

}  // namespace korvane::configdb
