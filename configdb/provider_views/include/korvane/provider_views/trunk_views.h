// The views of trunks: with their PBX node, and with this provider's assignment rows. The
// trunk's device type column is spelled "[iDeviceTyp]". Frame and thread rules:
// join_recordset.h.
#pragma once

#include <string>

#include "korvane/provider_views/join_recordset.h"
#include "korvane/provider_views/view_columns.h"

// [Box],[Trunk]: the node block, then the trunk.
#define KORVANE_PROVIDER_VIEWS_TRUNK_BOX_COLUMNS(X)                    \
  KORVANE_PROVIDER_VIEWS_NODE_COLUMNS(X, sIP, "[sIP]")                 \
  X(Long, cntTrunk, "[cntTrunk]") /* key of the trunk row */           \
  X(Long, Trunk_cntBox, "[Trunk].[cntBox]")                            \
  X(Long, iTrunk, "[iTrunk]")                                          \
  X(Text, sTrunk, "[sTrunk]") /* trunk number */                       \
  X(Text, sCountryId, "[sCountryId]")                                  \
  X(Text, sAreaId, "[sAreaId]")                                        \
  X(Long, iStatus, "[iStatus]")                                        \
  X(Long, iTransport, "[iTransport]") /* the trunk's transport kind */ \
  X(Long, iVBZGrp, "[iVBZGrp]")                                        \
  X(Long, iDeviceTyp, "[iDeviceTyp]")                                  \
  KORVANE_PROVIDER_VIEWS_ROW_STATE_COLUMNS(X, Trunk)

// [Trunk],[TSPLink]. iTrunk takes the short-integer binding here.
#define KORVANE_PROVIDER_VIEWS_TRUNK_LINK_COLUMNS(X)      \
  X(Long, cntTrunk, "[cntTrunk]")                         \
  X(Long, cntBox, "[cntBox]")                             \
  X(Int, iTrunk, "[iTrunk]")                              \
  X(Text, sTrunk, "[sTrunk]")                             \
  X(Text, sCountryId, "[sCountryId]")                     \
  X(Text, sAreaId, "[sAreaId]")                           \
  X(Long, iStatus, "[iStatus]")                           \
  X(Long, iTransport, "[iTransport]")                     \
  X(Long, iVBZGrp, "[iVBZGrp]")                           \
  X(Long, iDeviceTyp, "[iDeviceTyp]")                     \
  X(Bool, TSPLink_bFlagDelete, "[TSPLink].[bFlagDelete]") \
  KORVANE_PROVIDER_VIEWS_DATE_COLUMNS(X, Trunk)           \
  KORVANE_PROVIDER_VIEWS_ASSIGNMENT_COLUMNS(X)            \
  X(Long, iType, "[iType]")

namespace korvane::configdb {

// Trunks with their node. Open adds "Box.bFlagDelete = 0 AND Trunk.bFlagDelete = 0".
class CTrkBoxJoinRecordSet : public CJoinRecordSet {
 public:
  explicit CTrkBoxJoinRecordSet(CDatabase* pDatabase = nullptr);

  std::string GetDefaultSQL() const override { return "[Box],[Trunk]"; }
  void DoFieldExchange(CFieldExchange* pFX) override;

  KORVANE_PROVIDER_VIEWS_TRUNK_BOX_COLUMNS(KORVANE_PROVIDER_VIEWS_MEMBER)
};

// Trunks assigned to a provider. Open adds "TSPLink.bFlagDelete = 0 AND Trunk.bFlagDelete = 0".
class CTrkJoinRecordSet : public CJoinRecordSet {
 public:
  explicit CTrkJoinRecordSet(CDatabase* pDatabase = nullptr);

  std::string GetDefaultSQL() const override { return "[Trunk],[TSPLink]"; }
  void DoFieldExchange(CFieldExchange* pFX) override;

  KORVANE_PROVIDER_VIEWS_TRUNK_LINK_COLUMNS(KORVANE_PROVIDER_VIEWS_MEMBER)
};

}  // namespace korvane::configdb
