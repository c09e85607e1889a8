/*
 * Reads rows that join Extension with TSP1Line into one record set. The constructor sets the field
 * count, Open narrows the filter to live rows unless told otherwise, and DoFieldExchange pairs
 * each column with its member.
 */
#include "korvane/configdb/tsp1l_join_recordset.h"

namespace korvane::configdb {

CTSP1LJoinRecordSet::CTSP1LJoinRecordSet(CDatabase* pDatabase) : CRecordset(pDatabase) {
  // Equals the number of RFX calls in DoFieldExchange; change both together when a column is added
  // or removed.
  m_nFields = 34;
  m_nDefaultType = dynaset;
}

bool CTSP1LJoinRecordSet::Open(int nOpenType, const char* lpszSQL, std::uint32_t dwOptions,
                               bool bAllRows) {
  // With bAllRows set the filter stays as the caller wrote it, so soft-deleted rows are returned
  // too.
  if (!bAllRows) {
    if (!m_strFilter.empty()) m_strFilter += " AND ";
    // Both tables have a bFlagDelete, so the names need their table. A filter "cntQVR = 30"
    // becomes "cntQVR = 30 AND Extension.bFlagDelete = 0 AND TSP1Line.bFlagDelete = 0".
    m_strFilter += "Extension.bFlagDelete = 0 AND TSP1Line.bFlagDelete = 0";
  }
  return CRecordset::Open(nOpenType, lpszSQL, dwOptions);
}

void CTSP1LJoinRecordSet::DoFieldExchange(CFieldExchange* pFX) {
  // Columns present in both tables, such as cntExtension and sTxt, carry the table name in the SQL
  // and in the member, since a bare name would be ambiguous.
  RFX_Long(pFX, "[Extension].[cntExtension]", Extension_cntExtension);
  RFX_Text(pFX, "[sExtensionId]", sExtensionId);
  RFX_Long(pFX, "[cntBox]", cntBox);
  RFX_Long(pFX, "[cntNode0]", cntNode0);
  RFX_Text(pFX, "[sGroup]", sGroup);
  RFX_Text(pFX, "[sIP]", sIP);
  RFX_Text(pFX, "[Extension].[sTxt]", Extension_sTxt);
  RFX_Text(pFX, "[sName]", sName);
  RFX_Long(pFX, "[iOpt]", iOpt);
  RFX_Long(pFX, "[iOptL]", iOptL);
  RFX_Long(pFX, "[iExtensionNr]", iExtensionNr);
  RFX_Byte(pFX, "[byPrintOut]", byPrintOut);
  RFX_Byte(pFX, "[bySurppressDest]", bySurppressDest);
  RFX_Byte(pFX, "[byPrivateDigits]", byPrivateDigits);
  RFX_Byte(pFX, "[byBusinessDigits]", byBusinessDigits);
  RFX_Byte(pFX, "[byStoreSurppressDest]", byStoreSurppressDest);
  RFX_Text(pFX, "[sDuwaNumber]", sDuwaNumber);
  RFX_Long(pFX, "[iVBZGrp]", iVBZGrp);
  RFX_Long(pFX, "[iDeviceType]", iDeviceType);
  RFX_Long(pFX, "[iStatus]", iStatus);
  RFX_Long(pFX, "[iAUNGrp]", iAUNGrp);
  RFX_Long(pFX, "[iDeviceLanguage]", iDeviceLanguage);
  RFX_Long(pFX, "[iPortType]", iPortType);
  // Only the TSP1Line mark is read; a caller using bAllRows can't see from the members whether the
  // Extension row is deleted.
  RFX_Bool(pFX, "[TSP1Line].[bFlagDelete]", TSP1Line_bFlagDelete);
  RFX_Date(pFX, "[Extension].[dtLastLocalModified]", Extension_dtLastLocalModified);
  RFX_Date(pFX, "[Extension].[dtLastModified]", Extension_dtLastModified);
  RFX_Long(pFX, "[cntTSP1Line]", cntTSP1Line);
  RFX_Text(pFX, "[TSP1Line].[sTxt]", TSP1Line_sTxt);
  // A double holds whole numbers exactly up to 2^53, so a value such as 167772161 survives
  // unchanged.
  RFX_Double(pFX, "[biIPAddress]", biIPAddress);
  RFX_Long(pFX, "[cntQVR]", cntQVR);
  RFX_Long(pFX, "[TSP1Line].[cntExtension]", TSP1Line_cntExtension);
  RFX_Text(pFX, "[sVersion]", sVersion);
  RFX_Date(pFX, "[TSP1Line].[dtLastLocalModified]", TSP1Line_dtLastLocalModified);
  RFX_Date(pFX, "[TSP1Line].[dtLastModified]", TSP1Line_dtLastModified);
}

}  // namespace korvane::configdb
