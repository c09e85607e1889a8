// The frame of the provider's joined views: a read-only record set over two tables, one an
// object table and the other its node ([Box]) or this provider's assignment rows ([TSPLink]).
// A view carries no join condition of its own: the caller writes it into the filter, with
// every value as a bound '?' (CRecordset::SetFilter). What Open adds is the condition that
// neither table's row is soft-deleted. The views never write, stamp or count anything.
//
// Thread rules as CRecordset: one thread at a time per view and connection. A view built
// without a connection opens its own on the default database file when opened.
#pragma once

#include <cstdint>

#include "korvane/configdb/recordset.h"

namespace korvane::configdb {

class CJoinRecordSet : public CRecordset {
 public:
  // Unless bAllRows, appends " AND " (after a non-empty filter) and SoftDeleteCondition() to
  // the filter, then opens. The condition goes on again at every call, so callers set the
  // filter afresh before each Open and read again with Requery, which adds nothing.
  bool Open(int nOpenType = -1, const char* lpszSQL = nullptr, std::uint32_t dwOptions = none,
            bool bAllRows = false);

  // "<table>.bFlagDelete = 0 AND <table>.bFlagDelete = 0" of the view's two tables.
  const char* SoftDeleteCondition() const { return softDeleteCondition_; }

 protected:
  // softDeleteCondition must be a literal (it is kept, not copied).
  CJoinRecordSet(CDatabase* pDatabase, const char* softDeleteCondition, int fieldCount);

 private:
  const char* softDeleteCondition_;
};

}  // namespace korvane::configdb
