// The joined view of [Extension] and [TSP1Line]: for each single-line client PC, the
// extension it owns. Read-only; no stamps, no reuse. The join condition is the caller's
// filter (the dispatcher sets "TSP1Line.cntExtension = Extension.cntExtension"); Open adds
// the condition that neither row is soft-deleted. Members of columns that both tables
// have carry the table name. Thread rules as CRecordset.
#pragma once

#include <cstdint>
#include <string>

#include "korvane/configdb/field.h"
#include "korvane/configdb/recordset.h"

namespace korvane::configdb {

class CTSP1LJoinRecordSet : public CRecordset {
 public:
  explicit CTSP1LJoinRecordSet(CDatabase* pDatabase = nullptr);
  CTSP1LJoinRecordSet(const CTSP1LJoinRecordSet&) = default;
  CTSP1LJoinRecordSet& operator=(const CTSP1LJoinRecordSet&) = default;

  // Unless bAllRows, appends " AND " (after a non-empty filter) and
  // "Extension.bFlagDelete = 0 AND TSP1Line.bFlagDelete = 0". Requery adds nothing.
  bool Open(int nOpenType = -1, const char* lpszSQL = nullptr, std::uint32_t dwOptions = none,
            bool bAllRows = false);

  std::string GetDefaultSQL() const override { return "[Extension],[TSP1Line]"; }
  void DoFieldExchange(CFieldExchange* pFX) override;

  // [Extension]
  LongField Extension_cntExtension{0};
  TextField sExtensionId;
  LongField cntBox{0};
  LongField cntNode0{0};
  TextField sGroup;
  TextField sIP;
  TextField Extension_sTxt;
  TextField sName;
  LongField iOpt{0};
  LongField iOptL{0};
  LongField iExtensionNr{0};
  ByteField byPrintOut{0};
  ByteField bySurppressDest{0};
  ByteField byPrivateDigits{0};
  ByteField byBusinessDigits{0};
  ByteField byStoreSurppressDest{0};
  TextField sDuwaNumber;
  LongField iVBZGrp{0};
  LongField iDeviceType{0};
  LongField iStatus{0};
  LongField iAUNGrp{0};
  LongField iDeviceLanguage{0};
  LongField iPortType{0};
  BoolField TSP1Line_bFlagDelete{false};
  DateField Extension_dtLastLocalModified{DateTime::Now()};
  DateField Extension_dtLastModified{DateTime::Now()};
  // [TSP1Line]
  LongField cntTSP1Line{0};
  TextField TSP1Line_sTxt;
  DoubleField biIPAddress{0.0};
  LongField cntQVR{0};
  LongField TSP1Line_cntExtension{0};
  TextField sVersion;
  DateField TSP1Line_dtLastLocalModified{DateTime::Now()};
  DateField TSP1Line_dtLastModified{DateTime::Now()};
};

}  // namespace korvane::configdb
