/*
 * Counts and binds the settings columns from one list, with no fixed total here to adjust when a
 * row is added.
 */
#include "korvane/provider_views/ini_table_recordset.h"

namespace korvane::configdb {

CIniTableRecordset::CIniTableRecordset(CDatabase* pDatabase) : CRecordset(pDatabase) {
  m_nFields = 0 KORVANE_PROVIDER_VIEWS_INI_COLUMNS(KORVANE_PROVIDER_VIEWS_COUNT);
  m_nDefaultType = dynaset;
}

void CIniTableRecordset::DoFieldExchange(CFieldExchange* pFX) {
  KORVANE_PROVIDER_VIEWS_INI_COLUMNS(KORVANE_PROVIDER_VIEWS_EXCHANGE);
}

}  // namespace korvane::configdb
