// The [INI] table as the provider reads it: free settings addressed like the entries of an
// initialisation file (application, topic, item). Not a soft-delete record set: [INI] rows
// have no mark here and nothing is added to the filter. Thread rules as CRecordset.
//
// The provider reads one item: sAppId 'Global', sTopic 'System', sItem 'GotQuombData', whose
// sTxt is "0" while the configuration manager is still writing the database.
#pragma once

#include <string>

#include "korvane/configdb/recordset.h"
#include "korvane/provider_views/view_columns.h"

#define KORVANE_PROVIDER_VIEWS_INI_COLUMNS(X) \
  X(Long, cntIni, "[cntIni]")                 \
  X(Text, sAppId, "[sAppId]")                 \
  X(Text, sTopic, "[sTopic]")                 \
  X(Text, sItem, "[sItem]")                   \
  X(Text, sTxt, "[sTxt]")

namespace korvane::configdb {

class CIniTableRecordset : public CRecordset {
 public:
  explicit CIniTableRecordset(CDatabase* pDatabase = nullptr);

  std::string GetDefaultSQL() const override { return "[INI]"; }
  void DoFieldExchange(CFieldExchange* pFX) override;

  KORVANE_PROVIDER_VIEWS_INI_COLUMNS(KORVANE_PROVIDER_VIEWS_MEMBER)
};

}  // namespace korvane::configdb
