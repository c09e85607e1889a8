// The views of ACD groups: with their PBX node, and with this provider's assignment rows.
// Frame and thread rules: join_recordset.h.
#pragma once

#include <string>

#include "korvane/provider_views/join_recordset.h"
#include "korvane/provider_views/view_columns.h"

// [ACDGroup],[Box]: the ACD group, then the node block.
#define KORVANE_PROVIDER_VIEWS_ACD_GROUP_BOX_COLUMNS(X)                   \
  X(Long, cntACDGroup, "[cntACDGroup]")   /* key of the ACD group row */  \
  X(Text, sExtensionId, "[sExtensionId]") /* ACD group's device number */ \
  X(Long, ACDGroup_cntBox, "[ACDGroup].[cntBox]")                         \
  X(Text, sName, "[sName]") /* ACD group name */                          \
  KORVANE_PROVIDER_VIEWS_ROW_STATE_COLUMNS(X, ACDGroup)                   \
  KORVANE_PROVIDER_VIEWS_NODE_COLUMNS(X, sIP, "[sIP]")

// [ACDGroup],[TSPLink].
#define KORVANE_PROVIDER_VIEWS_ACD_GROUP_LINK_COLUMNS(X)  \
  X(Long, cntACDGroup, "[cntACDGroup]")                   \
  X(Text, sExtensionId, "[sExtensionId]")                 \
  X(Long, cntBox, "[cntBox]")                             \
  X(Text, sName, "[sName]")                               \
  X(Bool, TSPLink_bFlagDelete, "[TSPLink].[bFlagDelete]") \
  KORVANE_PROVIDER_VIEWS_DATE_COLUMNS(X, ACDGroup)        \
  KORVANE_PROVIDER_VIEWS_ASSIGNMENT_COLUMNS(X)            \
  X(Long, iType, "[iType]")

namespace korvane::configdb {

// ACD groups with their node. Open adds "Box.bFlagDelete = 0 AND ACDGroup.bFlagDelete = 0".
class CACDGrpBoxJoinRecordSet : public CJoinRecordSet {
 public:
  explicit CACDGrpBoxJoinRecordSet(CDatabase* pDatabase = nullptr);

  std::string GetDefaultSQL() const override { return "[ACDGroup],[Box]"; }
  void DoFieldExchange(CFieldExchange* pFX) override;

  KORVANE_PROVIDER_VIEWS_ACD_GROUP_BOX_COLUMNS(KORVANE_PROVIDER_VIEWS_MEMBER)
};

// ACD groups assigned to a provider. Open adds "TSPLink.bFlagDelete = 0 AND
// ACDGroup.bFlagDelete = 0".
class CACDGrpJoinRecordSet : public CJoinRecordSet {
 public:
  explicit CACDGrpJoinRecordSet(CDatabase* pDatabase = nullptr);

  std::string GetDefaultSQL() const override { return "[ACDGroup],[TSPLink]"; }
  void DoFieldExchange(CFieldExchange* pFX) override;

  KORVANE_PROVIDER_VIEWS_ACD_GROUP_LINK_COLUMNS(KORVANE_PROVIDER_VIEWS_MEMBER)
};

}  // namespace korvane::configdb
