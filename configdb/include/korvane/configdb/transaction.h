// One transaction on a connection, rolled back unless committed: a failure (or any other way
// out) in between leaves the database as it was. It takes the write lock at its start, so
// its statements do not fail half-way on another writer.
#pragma once

#include "korvane/configdb/database.h"

namespace korvane::configdb {

class Transaction {
 public:
  // Raises CDBException when the transaction cannot begin.
  explicit Transaction(CDatabase& database);
  // Rolls back unless committed; nothing to do when the connection was closed meanwhile.
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Raises CDBException on failure.
  void Commit();

 private:
  CDatabase& database_;
  bool open_ = true;
};

}  // namespace korvane::configdb
