// The write protocol of the tables with a soft-delete mark and stamps, shared by their
// record-set classes through CRTP. The table class provides:
//   kReuseCondition  "bFlagDelete = 1 AND <natural key> = ?..."
//   kKeyCondition    "<key> = ?"
//   ReuseValues()    the natural key values of the row being written
//   Key()            the key member
// and the members bFlagDelete, dtLastLocalModified and iSyncCounter.
//
// Update stamps dtLastLocalModified (now) and iSyncCounter (the database's counter). On
// an insert whose natural key matches a soft-deleted row, that row is taken back instead:
// it keeps its key, takes every bound value of the new row and is no longer deleted; the
// record set then shows it. Delete removes what depends on the row (DeleteDependents),
// applies the table's own changes (ApplyDeleteChanges) and marks the row deleted; without
// a current row it raises CDBException before it touches anything. Nothing runs in a
// transaction. Thread rules as CRecordset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korvane/configdb/date_time.h"
#include "korvane/configdb/filtering_recordset.h"

namespace korvane::configdb {

template <class Table>
class CSoftDeleteRecordSet : public CFilteringRecordSet {
 public:
  using CFilteringRecordSet::CFilteringRecordSet;

  // Returns false when the record set is not open.
  bool Update() override {
    if (!IsOpen()) return false;
    std::string savedFilter = m_strFilter;
    std::vector<SqlValue> savedParams = m_filterParams;

    self().dtLastLocalModified = DateTime::Now();
    self().iSyncCounter = GetSyncCounter();
    const bool reused = GetEditMode() == addnew && ReuseDeletedRow();

    m_strFilter = std::move(savedFilter);
    m_filterParams = std::move(savedParams);
    return reused || CFilteringRecordSet::Update();
  }

  // Without a current row nothing is done: the members still hold the last row shown,
  // whose dependents must not go.
  void Delete() override {
    RequireEditableRow("Delete");
    DeleteDependents();
    Edit();
    ApplyDeleteChanges();
    self().bFlagDelete = true;
    Update();
  }

 protected:
  CSoftDeleteRecordSet(const CSoftDeleteRecordSet&) = default;
  CSoftDeleteRecordSet& operator=(const CSoftDeleteRecordSet&) = default;

  // Soft-deletes or detaches the rows that depend on the current row.
  virtual void DeleteDependents() {}
  // Changes of the table's own columns made with the soft delete.
  virtual void ApplyDeleteChanges() {}

 private:
  Table& self() { return static_cast<Table&>(*this); }

  bool ReuseDeletedRow() {
    Table deleted(m_pDatabase);
    deleted.SetFilter(Table::kReuseCondition, self().ReuseValues());
    deleted.Open(-1, nullptr, none, /*bAllRows=*/true);
    if (deleted.IsEOF()) return false;

    const std::int32_t key = deleted.Key();
    deleted.Edit();
    deleted = self();
    deleted.Key() = key;
    deleted.bFlagDelete = false;
    deleted.Update();

    CancelUpdate();
    SetFilter(Table::kKeyCondition, key);
    Requery();
    return true;
  }
};

}  // namespace korvane::configdb
