/*
 * Keeps the soft-delete text a derived view passes in and, on Open, adds it to the caller's filter
 * before the base class opens.
 */
#include "korvane/provider_views/join_recordset.h"

namespace korvane::configdb {

CJoinRecordSet::CJoinRecordSet(CDatabase* pDatabase, const char* softDeleteCondition,
                               int fieldCount)
    : CRecordset(pDatabase), softDeleteCondition_(softDeleteCondition) {
  m_nFields = fieldCount;
  m_nDefaultType = dynaset;
}

bool CJoinRecordSet::Open(int nOpenType, const char* lpszSQL, std::uint32_t dwOptions,
                          bool bAllRows) {
  if (!bAllRows) {
    // An empty filter gets no AND, since an SQL condition cannot begin with one.
    if (!m_strFilter.empty()) m_strFilter += " AND ";
    m_strFilter += softDeleteCondition_;
  }
  return CRecordset::Open(nOpenType, lpszSQL, dwOptions);
}

}  // namespace korvane::configdb
