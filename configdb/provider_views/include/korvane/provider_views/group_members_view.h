// The view of extensions with the groups they are members of (MULAP groups): every
// combination of [Extension], [ExtensionGroup] and [ExtensionGroupMember] rows that the
// caller's filter lets through. Unlike the other views it adds no soft-delete condition and
// has no Open of its own (the base class's Open reads the filter as it stands), so the
// caller's filter decides whether soft-deleted rows count. Its dates start at zero.
// Thread rules as CRecordset.
#pragma once

#include <string>

#include "korvane/configdb/recordset.h"
#include "korvane/provider_views/view_columns.h"

#define KORVANE_PROVIDER_VIEWS_GROUP_MEMBER_COLUMNS(X)                                          \
  X(Long, Extension_cntExtension, "[Extension].[cntExtension]")                                 \
  X(Text, Extension_sExtensionId, "[Extension].[sExtensionId]") /* member's device number */    \
  X(Long, Extension_cntBox, "[Extension].[cntBox]")                                             \
  X(Long, cntNode0, "[cntNode0]")                                                               \
  X(Text, sGroup, "[sGroup]")                                                                   \
  X(Text, sIP, "[sIP]")                                                                         \
  X(Text, sTxt, "[sTxt]")                                                                       \
  X(Text, Extension_sName, "[Extension].[sName]")                                               \
  KORVANE_PROVIDER_VIEWS_EXTENSION_OPTION_COLUMNS(X)                                            \
  X(Text, Extension_sDuwaNumber, "[Extension].[sDuwaNumber]")                                   \
  KORVANE_PROVIDER_VIEWS_EXTENSION_DEVICE_COLUMNS(X)                                            \
  KORVANE_PROVIDER_VIEWS_ROW_STATE_COLUMNS(X, Extension)                                        \
  X(Long, ExtensionGroup_cntExtensionGroup, "[ExtensionGroup].[cntExtensionGroup]")             \
  X(Text, ExtensionGroup_sName, "[ExtensionGroup].[sName]")                                     \
  X(Text, ExtensionGroup_sExtensionId, "[ExtensionGroup].[sExtensionId]") /* group number */    \
  X(Long, ExtensionGroup_cntBox, "[ExtensionGroup].[cntBox]")                                   \
  X(Text, ExtensionGroup_sDuwaNumber, "[ExtensionGroup].[sDuwaNumber]")                         \
  X(Long, iType, "[iType]") /* group type */                                                    \
  KORVANE_PROVIDER_VIEWS_ROW_STATE_COLUMNS(X, ExtensionGroup)                                   \
  X(Long, cntExtensionGroupMember, "[cntExtensionGroupMember]") /* key of the membership */     \
  X(Long, ExtensionGroupMember_cntExtensionGroup, "[ExtensionGroupMember].[cntExtensionGroup]") \
  X(Text, ExtensionGroupMember_sName, "[ExtensionGroupMember].[sName]")                         \
  X(Long, ExtensionGroupMember_cntExtension, "[ExtensionGroupMember].[cntExtension]")           \
  X(Long, ExtensionGroupMember_cntBox, "[ExtensionGroupMember].[cntBox]")                       \
  X(Text, sType, "[sType]") /* kind of membership; '1' a virtual member */                      \
  KORVANE_PROVIDER_VIEWS_ROW_STATE_COLUMNS(X, ExtensionGroupMember)

namespace korvane::configdb {

class CAllMulapGroupMembers : public CRecordset {
 public:
  explicit CAllMulapGroupMembers(CDatabase* pDatabase = nullptr);

  std::string GetDefaultSQL() const override {
    return "[Extension],[ExtensionGroup],[ExtensionGroupMember]";
  }
  void DoFieldExchange(CFieldExchange* pFX) override;

  KORVANE_PROVIDER_VIEWS_GROUP_MEMBER_COLUMNS(KORVANE_PROVIDER_VIEWS_MEMBER)
};

}  // namespace korvane::configdb
