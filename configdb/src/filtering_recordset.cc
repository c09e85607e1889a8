/*
 * Narrows a record set to rows not marked as deleted and opens the default database when its
 * connection is not open yet. The condition is written into m_strFilter itself, so it remains
 * there for later queries.
 */
#include "korvane/configdb/filtering_recordset.h"

#include "korvane/configdb/database_location.h"
#include "korvane/configdb/node_tables.h"
#include "korvane/configdb/trace.h"

namespace korvane::configdb {

void CFilteringRecordSet::AddSoftDeleteCondition() {
  if (m_strFilter.empty()) {
    m_strFilter = "bFlagDelete = 0";
  } else {
    m_strFilter += " AND bFlagDelete = 0";
  }
}

bool CFilteringRecordSet::Open(int nOpenType, const char* lpszSQL, std::uint32_t dwOptions,
                               bool bAllRows) {
  if (!bAllRows) AddSoftDeleteCondition();
  CreateOwnDatabaseIfNone();
  // Opening here means that CRecordset::Open finds the database open and skips its own OpenEx.
  if (!m_pDatabase->IsOpen()) {
    std::string connect = GetDefaultConnect();
    connect.erase(0, 5);  // "ODBC;"
    m_pDatabase->OpenEx(connect, CDatabase::noOdbcDialog);
    Trace("Opening Database: connection string = " + connect + "\n");
  }
  return CRecordset::Open(nOpenType, lpszSQL, dwOptions);
}

bool CFilteringRecordSet::Requery() {
  // Open may have added the condition already; repeating it does not change which rows match.
  AddSoftDeleteCondition();
  return CRecordset::Requery();
}

std::string CFilteringRecordSet::GetDefaultConnect() const { return DefaultConnectString(); }

std::int32_t CFilteringRecordSet::GetSyncCounter() {
  CSyncDatabaseRecordSet counter(m_pDatabase);
  counter.m_strFilter = "sTopic = 'Global' AND sItem = 'SyncCounter'";
  counter.Open();
  // A missing row and a NULL value both count as 0.
  if (counter.IsEOF() || counter.iValue.IsNull()) return 0;
  return counter.iValue;
}

}  // namespace korvane::configdb
