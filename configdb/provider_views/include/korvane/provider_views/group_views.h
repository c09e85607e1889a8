// The views of extension groups: with their PBX node, and with this provider's assignment
// rows. Frame and thread rules: join_recordset.h.
#pragma once

#include <string>

#include "korvane/provider_views/join_recordset.h"
#include "korvane/provider_views/view_columns.h"

// [Box],[ExtensionGroup]: the node block, then the group.
#define KORVANE_PROVIDER_VIEWS_GROUP_BOX_COLUMNS(X)                             \
  KORVANE_PROVIDER_VIEWS_NODE_COLUMNS(X, sIP, "[sIP]")                          \
  X(Long, cntExtensionGroup, "[cntExtensionGroup]") /* key of the group row */  \
  X(Text, sName, "[sName]")                         /* group name */            \
  X(Text, sExtensionId, "[sExtensionId]")           /* group's device number */ \
  X(Long, ExtensionGroup_cntBox, "[ExtensionGroup].[cntBox]")                   \
  X(Text, sDuwaNumber, "[sDuwaNumber]")                                         \
  X(Long, iType, "[iType]") /* group type */                                    \
  KORVANE_PROVIDER_VIEWS_ROW_STATE_COLUMNS(X, ExtensionGroup)

// [ExtensionGroup],[TSPLink]. Both tables have iType, so the callers' filter qualifies it.
#define KORVANE_PROVIDER_VIEWS_GROUP_LINK_COLUMNS(X)                         \
  X(Long, cntExtensionGroup, "[cntExtensionGroup]")                          \
  X(Text, sName, "[sName]")                                                  \
  X(Text, sExtensionId, "[sExtensionId]")                                    \
  X(Long, cntBox, "[cntBox]")                                                \
  X(Text, sDuwaNumber, "[sDuwaNumber]")                                      \
  X(Long, ExtensionGroup_iType, "[ExtensionGroup].[iType]") /* group type */ \
  X(Bool, TSPLink_bFlagDelete, "[TSPLink].[bFlagDelete]")                    \
  KORVANE_PROVIDER_VIEWS_DATE_COLUMNS(X, ExtensionGroup)                     \
  KORVANE_PROVIDER_VIEWS_ASSIGNMENT_COLUMNS(X)                               \
  X(Long, TSPLink_iType, "[TSPLink].[iType]") /* kind of the assigned object */

namespace korvane::configdb {

// Groups with their node. Open adds "Box.bFlagDelete = 0 AND ExtensionGroup.bFlagDelete = 0".
class CGrpBoxJoinRecordSet : public CJoinRecordSet {
 public:
  explicit CGrpBoxJoinRecordSet(CDatabase* pDatabase = nullptr);

  std::string GetDefaultSQL() const override { return "[Box],[ExtensionGroup]"; }
  void DoFieldExchange(CFieldExchange* pFX) override;

  KORVANE_PROVIDER_VIEWS_GROUP_BOX_COLUMNS(KORVANE_PROVIDER_VIEWS_MEMBER)
};

// Groups assigned to a provider. Open adds "TSPLink.bFlagDelete = 0 AND
// ExtensionGroup.bFlagDelete = 0".
class CGrpJoinRecordSet : public CJoinRecordSet {
 public:
  explicit CGrpJoinRecordSet(CDatabase* pDatabase = nullptr);

  std::string GetDefaultSQL() const override { return "[ExtensionGroup],[TSPLink]"; }
  void DoFieldExchange(CFieldExchange* pFX) override;

  KORVANE_PROVIDER_VIEWS_GROUP_LINK_COLUMNS(KORVANE_PROVIDER_VIEWS_MEMBER)
};

}  // namespace korvane::configdb
