// Record sets of the tables of PBX objects (extensions, groups and their members, ACD
// groups and their agents, trunks, announcements) and of the devices a provider
// monitors. One class per table, with one member per column (columns.h). Thread rules as
// CRecordset.
#pragma once

#include <string>
#include <vector>

#include "korvane/configdb/columns.h"
#include "korvane/configdb/filtering_recordset.h"
#include "korvane/configdb/soft_delete_recordset.h"
#include "korvane/configdb/table_members.h"

namespace korvane::configdb {

// [Extension]: one row per extension of a node; natural key sExtensionId (not the
// node). Delete soft-deletes its device links, group memberships and MGCGK links.
class CExtRecordSet : public CSoftDeleteRecordSet<CExtRecordSet> {
 public:
  static constexpr const char* kReuseCondition = "bFlagDelete = 1 AND sExtensionId = ?";
  static constexpr const char* kKeyCondition = "cntExtension = ?";

  explicit CExtRecordSet(CDatabase* pDatabase = nullptr);
  CExtRecordSet(const CExtRecordSet&) = default;
  CExtRecordSet& operator=(const CExtRecordSet&) = default;

  KORVANE_CONFIGDB_EXTENSION_COLUMNS(KORVANE_CONFIGDB_MEMBER)

  std::string GetDefaultSQL() const override { return "[Extension]"; }
  void DoFieldExchange(CFieldExchange* pFX) override{KORVANE_CONFIGDB_EXTENSION_COLUMNS(
      KORVANE_CONFIGDB_EXCHANGE)} std::vector<SqlValue> ReuseValues() const {
    return {ToSqlValue(sExtensionId)};
  }
  KeyField& Key() { return cntExtension; }

 protected:
  void DeleteDependents() override;
};

// [ExtensionGroup]: one row per extension group; natural key sExtensionId. Delete
// soft-deletes its members and device links. Dates start at zero.
class CGroupRecordSet : public CSoftDeleteRecordSet<CGroupRecordSet> {
 public:
  static constexpr const char* kReuseCondition = "bFlagDelete = 1 AND sExtensionId = ?";
  static constexpr const char* kKeyCondition = "cntExtensionGroup = ?";

  explicit CGroupRecordSet(CDatabase* pDatabase = nullptr);
  CGroupRecordSet(const CGroupRecordSet&) = default;
  CGroupRecordSet& operator=(const CGroupRecordSet&) = default;

  KORVANE_CONFIGDB_EXTENSIONGROUP_COLUMNS(KORVANE_CONFIGDB_MEMBER)

  std::string GetDefaultSQL() const override { return "[ExtensionGroup]"; }
  void DoFieldExchange(CFieldExchange* pFX) override{KORVANE_CONFIGDB_EXTENSIONGROUP_COLUMNS(
      KORVANE_CONFIGDB_EXCHANGE)} std::vector<SqlValue> ReuseValues() const {
    return {ToSqlValue(sExtensionId)};
  }
  KeyField& Key() { return cntExtensionGroup; }

 protected:
  void DeleteDependents() override;
};

// [ExtensionGroupMember]: an extension's membership in a group. Dates start at zero.
class CGroupMemberRecordSet : public CSoftDeleteRecordSet<CGroupMemberRecordSet> {
 public:
  static constexpr const char* kReuseCondition =
      "bFlagDelete = 1 AND cntExtensionGroup = ? AND cntExtension = ?";
  static constexpr const char* kKeyCondition = "cntExtensionGroupMember = ?";

  explicit CGroupMemberRecordSet(CDatabase* pDatabase = nullptr);
  CGroupMemberRecordSet(const CGroupMemberRecordSet&) = default;
  CGroupMemberRecordSet& operator=(const CGroupMemberRecordSet&) = default;

  KORVANE_CONFIGDB_EXTENSIONGROUPMEMBER_COLUMNS(KORVANE_CONFIGDB_MEMBER)

  std::string GetDefaultSQL() const override { return "[ExtensionGroupMember]"; }
  void DoFieldExchange(CFieldExchange* pFX) override{KORVANE_CONFIGDB_EXTENSIONGROUPMEMBER_COLUMNS(
      KORVANE_CONFIGDB_EXCHANGE)} std::vector<SqlValue> ReuseValues() const {
    return {ToSqlValue(cntExtensionGroup), ToSqlValue(cntExtension)};
  }
  KeyField& Key() { return cntExtensionGroupMember; }
};

// [ACDGroup]: one row per ACD group; natural key sExtensionId. Delete soft-deletes its
// agents and device links. Dates start at zero.
class CAcdGroupRecordSet : public CSoftDeleteRecordSet<CAcdGroupRecordSet> {
 public:
  static constexpr const char* kReuseCondition = "bFlagDelete = 1 AND sExtensionId = ?";
  static constexpr const char* kKeyCondition = "cntACDGroup = ?";

  explicit CAcdGroupRecordSet(CDatabase* pDatabase = nullptr);
  CAcdGroupRecordSet(const CAcdGroupRecordSet&) = default;
  CAcdGroupRecordSet& operator=(const CAcdGroupRecordSet&) = default;

  KORVANE_CONFIGDB_ACDGROUP_COLUMNS(KORVANE_CONFIGDB_MEMBER)

  std::string GetDefaultSQL() const override { return "[ACDGroup]"; }
  void DoFieldExchange(CFieldExchange* pFX) override{KORVANE_CONFIGDB_ACDGROUP_COLUMNS(
      KORVANE_CONFIGDB_EXCHANGE)} std::vector<SqlValue> ReuseValues() const {
    return {ToSqlValue(sExtensionId)};
  }
  KeyField& Key() { return cntACDGroup; }

 protected:
  void DeleteDependents() override;
};

// [ACDGroupMember]: an agent of an ACD group; natural key sAgentID alone, so a deleted
// agent of one group is taken back for another.
class CACDGroupMemberRecordSet : public CSoftDeleteRecordSet<CACDGroupMemberRecordSet> {
 public:
  static constexpr const char* kReuseCondition = "bFlagDelete = 1 AND sAgentID = ?";
  static constexpr const char* kKeyCondition = "cntACDGroupMember = ?";

  explicit CACDGroupMemberRecordSet(CDatabase* pDatabase = nullptr);
  CACDGroupMemberRecordSet(const CACDGroupMemberRecordSet&) = default;
  CACDGroupMemberRecordSet& operator=(const CACDGroupMemberRecordSet&) = default;

  KORVANE_CONFIGDB_ACDGROUPMEMBER_COLUMNS(KORVANE_CONFIGDB_MEMBER)

  std::string GetDefaultSQL() const override { return "[ACDGroupMember]"; }
  void DoFieldExchange(CFieldExchange* pFX) override{KORVANE_CONFIGDB_ACDGROUPMEMBER_COLUMNS(
      KORVANE_CONFIGDB_EXCHANGE)} std::vector<SqlValue> ReuseValues() const {
    return {ToSqlValue(sAgentID)};
  }
  KeyField& Key() { return cntACDGroupMember; }
};

// [Trunk]: one row per trunk of a node; natural key sTrunk. Delete soft-deletes its
// device links.
class CTrunkRecordSet : public CSoftDeleteRecordSet<CTrunkRecordSet> {
 public:
  static constexpr const char* kReuseCondition = "bFlagDelete = 1 AND sTrunk = ?";
  static constexpr const char* kKeyCondition = "cntTrunk = ?";

  explicit CTrunkRecordSet(CDatabase* pDatabase = nullptr);
  CTrunkRecordSet(const CTrunkRecordSet&) = default;
  CTrunkRecordSet& operator=(const CTrunkRecordSet&) = default;

  KORVANE_CONFIGDB_TRUNK_COLUMNS(KORVANE_CONFIGDB_MEMBER)

  std::string GetDefaultSQL() const override { return "[Trunk]"; }
  void DoFieldExchange(CFieldExchange* pFX) override{KORVANE_CONFIGDB_TRUNK_COLUMNS(
      KORVANE_CONFIGDB_EXCHANGE)} std::vector<SqlValue> ReuseValues() const {
    return {ToSqlValue(sTrunk)};
  }
  KeyField& Key() { return cntTrunk; }

 protected:
  void DeleteDependents() override;
};

// [TSPLink]: the devices a provider monitors; iType names the table of cntLink:
// 0 [Extension], 1 [Trunk], 2 [ACDGroup], 3 [ExtensionGroup]. Delete first sets iFlag
// to 0.
class CExtLinkRecordSet : public CSoftDeleteRecordSet<CExtLinkRecordSet> {
 public:
  static constexpr const char* kReuseCondition =
      "bFlagDelete = 1 AND cntTsp = ? AND cntLink = ? AND iType = ?";
  static constexpr const char* kKeyCondition = "cntTSPLink = ?";

  explicit CExtLinkRecordSet(CDatabase* pDatabase = nullptr);
  CExtLinkRecordSet(const CExtLinkRecordSet&) = default;
  CExtLinkRecordSet& operator=(const CExtLinkRecordSet&) = default;

  KORVANE_CONFIGDB_TSPLINK_COLUMNS(KORVANE_CONFIGDB_MEMBER)

  std::string GetDefaultSQL() const override { return "[TSPLink]"; }
  void DoFieldExchange(CFieldExchange* pFX) override{KORVANE_CONFIGDB_TSPLINK_COLUMNS(
      KORVANE_CONFIGDB_EXCHANGE)} std::vector<SqlValue> ReuseValues() const {
    return {ToSqlValue(cntTsp), ToSqlValue(cntLink), ToSqlValue(iType)};
  }
  KeyField& Key() { return cntTSPLink; }

 protected:
  void ApplyDeleteChanges() override;
};

// [Annoucement] (the table is spelled so): announcements of a node. Opening still hides
// soft-deleted rows, but Update is the plain one (no stamps, no reuse) and Delete removes
// the row. Its connection text names no file: the default database file is used.
class CAnnouncementRecordSet : public CFilteringRecordSet {
 public:
  explicit CAnnouncementRecordSet(CDatabase* pDatabase = nullptr);
  CAnnouncementRecordSet(const CAnnouncementRecordSet&) = default;
  CAnnouncementRecordSet& operator=(const CAnnouncementRecordSet&) = default;

  KORVANE_CONFIGDB_ANNOUCEMENT_COLUMNS(KORVANE_CONFIGDB_MEMBER)

  std::string GetDefaultConnect() const override { return "ODBC;DSN=MS Access Database"; }
  std::string GetDefaultSQL() const override { return "[Annoucement]"; }
  void DoFieldExchange(CFieldExchange* pFX) override{
      KORVANE_CONFIGDB_ANNOUCEMENT_COLUMNS(KORVANE_CONFIGDB_EXCHANGE)} KeyField& Key() {
    return cntAnnoucement;
  }
};

}  // namespace korvane::configdb
