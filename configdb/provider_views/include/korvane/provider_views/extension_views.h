// The views of extensions: with their PBX node, and with this provider's assignment rows.
// Frame and thread rules: join_recordset.h.
#pragma once

#include <string>

#include "korvane/provider_views/join_recordset.h"
#include "korvane/provider_views/view_columns.h"

// [Box],[Extension]: the node block, then the extension.
#define KORVANE_PROVIDER_VIEWS_EXT_BOX_COLUMNS(X)                                     \
  KORVANE_PROVIDER_VIEWS_NODE_COLUMNS(X, Box_sIP, "[Box].[sIP]")                      \
  X(Long, cntExtension, "[cntExtension]")           /* key of the extension row */    \
  X(Text, sExtensionId, "[sExtensionId]")           /* device number */               \
  X(Long, Extension_cntBox, "[Extension].[cntBox]") /* key of the extension's node */ \
  X(Long, cntNode0, "[cntNode0]")                                                     \
  X(Text, sGroup, "[sGroup]")                                                         \
  X(Text, Extension_sIP, "[Extension].[sIP]")                                         \
  X(Text, sTxt, "[sTxt]")                                                             \
  X(Text, sName, "[sName]") /* extension name */                                      \
  KORVANE_PROVIDER_VIEWS_EXTENSION_OPTION_COLUMNS(X)                                  \
  X(Text, sDuwaNumber, "[sDuwaNumber]")                                               \
  KORVANE_PROVIDER_VIEWS_EXTENSION_DEVICE_COLUMNS(X)                                  \
  KORVANE_PROVIDER_VIEWS_ROW_STATE_COLUMNS(X, Extension)

// [Extension],[TSPLink], in the order of the column names. The extension's own soft-delete
// mark and sync counter are not bound (the added condition still tests the mark).
#define KORVANE_PROVIDER_VIEWS_EXT_LINK_COLUMNS(X)                          \
  X(Bool, TSPLink_bFlagDelete, "[TSPLink].[bFlagDelete]")                   \
  X(Byte, byBusinessDigits, "[byBusinessDigits]")                           \
  X(Byte, byPrintOut, "[byPrintOut]")                                       \
  X(Byte, byPrivateDigits, "[byPrivateDigits]")                             \
  X(Byte, byStoreSurppressDest, "[byStoreSurppressDest]")                   \
  X(Byte, bySurppressDest, "[bySurppressDest]")                             \
  X(Long, cntBox, "[cntBox]")                                               \
  X(Long, cntExtension, "[cntExtension]")                                   \
  X(Long, cntLink, "[cntLink]") /* key of the assigned object row */        \
  X(Long, cntNode0, "[cntNode0]")                                           \
  X(Long, cntTsp, "[cntTsp]")         /* key of the provider's [TSP] row */ \
  X(Long, cntTSPLink, "[cntTSPLink]") /* key of the assignment row */       \
  KORVANE_PROVIDER_VIEWS_DATE_COLUMNS(X, Extension)                         \
  X(Long, iAUNGrp, "[iAUNGrp]")                                             \
  X(Long, iDeviceLanguage, "[iDeviceLanguage]")                             \
  X(Long, iDeviceType, "[iDeviceType]")                                     \
  X(Long, iExtensionNr, "[iExtensionNr]")                                   \
  X(Long, iFlag, "[iFlag]") /* the provider's station flag */               \
  X(Long, iOpt, "[iOpt]")                                                   \
  X(Long, iOptL, "[iOptL]")                                                 \
  X(Long, iPortType, "[iPortType]")                                         \
  X(Long, iStatus, "[iStatus]")                                             \
  X(Long, iType, "[iType]") /* kind of the assigned object */               \
  X(Long, iVBZGrp, "[iVBZGrp]")                                             \
  X(Text, sDuwaNumber, "[sDuwaNumber]")                                     \
  X(Text, sExtensionId, "[sExtensionId]")                                   \
  X(Text, sGroup, "[sGroup]")                                               \
  X(Text, sIP, "[sIP]")                                                     \
  X(Text, sName, "[sName]")                                                 \
  X(Text, sTxt, "[sTxt]")                                                   \
  KORVANE_PROVIDER_VIEWS_DATE_COLUMNS(X, TSPLink)

namespace korvane::configdb {

// Extensions with their node. Open adds "Box.bFlagDelete = 0 AND Extension.bFlagDelete = 0",
// so a soft-deleted node hides all its extensions. The callers' join condition is
// "Extension.cntBox = Box.cntBox".
class CExtBoxJoinRecordSet : public CJoinRecordSet {
 public:
  explicit CExtBoxJoinRecordSet(CDatabase* pDatabase = nullptr);

  std::string GetDefaultSQL() const override { return "[Box],[Extension]"; }
  void DoFieldExchange(CFieldExchange* pFX) override;

  KORVANE_PROVIDER_VIEWS_EXT_BOX_COLUMNS(KORVANE_PROVIDER_VIEWS_MEMBER)
};

// Extensions assigned to a provider. Open adds "TSPLink.bFlagDelete = 0 AND
// Extension.bFlagDelete = 0". The callers' join condition is
// "Extension.cntExtension = TSPLink.cntLink" with "iType = 0" and the provider's cntTsp.
class CExtJoinRecordSet : public CJoinRecordSet {
 public:
  explicit CExtJoinRecordSet(CDatabase* pDatabase = nullptr);

  std::string GetDefaultSQL() const override { return "[Extension],[TSPLink]"; }
  void DoFieldExchange(CFieldExchange* pFX) override;

  KORVANE_PROVIDER_VIEWS_EXT_LINK_COLUMNS(KORVANE_PROVIDER_VIEWS_MEMBER)
};

}  // namespace korvane::configdb
