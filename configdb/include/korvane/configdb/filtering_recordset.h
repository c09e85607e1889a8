// The base of the record sets of tables with a soft-delete mark: opening and requerying
// add the condition "bFlagDelete = 0" to the filter (text, no value), so soft-deleted
// rows stay hidden unless all rows are asked for. Also reads the database's sync counter.
// Thread rules as CRecordset.
#pragma once

#include <cstdint>
#include <string>

#include "korvane/configdb/recordset.h"

namespace korvane::configdb {

class CFilteringRecordSet : public CRecordset {
 public:
  explicit CFilteringRecordSet(CDatabase* pDatabase = nullptr) : CRecordset(pDatabase) {}

  // Adds the soft-delete condition unless bAllRows; opens the record set's own connection
  // when it has none (writing the debug line "Opening Database: connection string = ...").
  bool Open(int nOpenType = -1, const char* lpszSQL = nullptr, std::uint32_t dwOptions = none,
            bool bAllRows = false);
  bool Update() override { return CRecordset::Update(); }
  // Adds the soft-delete condition to the current filter (again on every call) and reads.
  bool Requery() override;
  std::string GetDefaultConnect() const override;

  // The 'Global'/'SyncCounter' value of [SyncDatabase]; 0 without that row or value.
  std::int32_t GetSyncCounter();

 protected:
  CFilteringRecordSet(const CFilteringRecordSet&) = default;
  CFilteringRecordSet& operator=(const CFilteringRecordSet&) = default;

  void AddSoftDeleteCondition();
};

}  // namespace korvane::configdb
