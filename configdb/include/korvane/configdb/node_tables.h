// Record sets of the tables of nodes, dispatchers, providers, CSTA applications and
// their links, single-line clients and the global items. One class per table, with one
// member per column (columns.h). Thread rules as CRecordset.
#pragma once

#include <string>
#include <vector>

#include "korvane/configdb/columns.h"
#include "korvane/configdb/filtering_recordset.h"
#include "korvane/configdb/soft_delete_recordset.h"
#include "korvane/configdb/table_members.h"

namespace korvane::configdb {

// [Box]: one row per PBX node; natural key iVNode. Delete soft-deletes the node's objects,
// detaches its dispatcher rows and removes its announcements.
class CBoxRecordSet : public CSoftDeleteRecordSet<CBoxRecordSet> {
 public:
  static constexpr const char* kReuseCondition = "bFlagDelete = 1 AND iVNode = ?";
  static constexpr const char* kKeyCondition = "cntBox = ?";

  explicit CBoxRecordSet(CDatabase* pDatabase = nullptr);
  CBoxRecordSet(const CBoxRecordSet&) = default;
  CBoxRecordSet& operator=(const CBoxRecordSet&) = default;

  KORVANE_CONFIGDB_BOX_COLUMNS(KORVANE_CONFIGDB_MEMBER)

  std::string GetDefaultSQL() const override { return "[Box]"; }
  void DoFieldExchange(CFieldExchange* pFX) override{KORVANE_CONFIGDB_BOX_COLUMNS(
      KORVANE_CONFIGDB_EXCHANGE)} std::vector<SqlValue> ReuseValues() const {
    return {ToSqlValue(iVNode)};
  }
  KeyField& Key() { return cntBox; }

 protected:
  void DeleteDependents() override;
};

// [QVR]: dispatcher settings, a general row (cntBox 0) and one row per served node;
// natural key address and listener port. Delete soft-deletes the provider and
// application links of the row and detaches its single-line clients.
class CQVRRecordSet : public CSoftDeleteRecordSet<CQVRRecordSet> {
 public:
  static constexpr const char* kReuseCondition =
      "bFlagDelete = 1 AND biQVRIPAddress = ? AND iQVRListenerPort = ?";
  static constexpr const char* kKeyCondition = "cntQVR = ?";

  explicit CQVRRecordSet(CDatabase* pDatabase = nullptr);
  CQVRRecordSet(const CQVRRecordSet&) = default;
  CQVRRecordSet& operator=(const CQVRRecordSet&) = default;

  KORVANE_CONFIGDB_QVR_COLUMNS(KORVANE_CONFIGDB_MEMBER)

  std::string GetDefaultSQL() const override { return "[QVR]"; }
  void DoFieldExchange(CFieldExchange* pFX) override{KORVANE_CONFIGDB_QVR_COLUMNS(
      KORVANE_CONFIGDB_EXCHANGE)} std::vector<SqlValue> ReuseValues() const {
    return {ToSqlValue(biQVRIPAddress), ToSqlValue(iQVRListenerPort)};
  }
  KeyField& Key() { return cntQVR; }

 protected:
  void DeleteDependents() override;
};

// [TSP]: one row per PC running the TAPI provider; natural key its address. Delete
// soft-deletes the provider's dispatcher links and device links.
class CTSPRecordSet : public CSoftDeleteRecordSet<CTSPRecordSet> {
 public:
  static constexpr const char* kReuseCondition = "bFlagDelete = 1 AND biTSPIPAddress = ?";
  static constexpr const char* kKeyCondition = "cntTSP = ?";

  explicit CTSPRecordSet(CDatabase* pDatabase = nullptr);
  CTSPRecordSet(const CTSPRecordSet&) = default;
  CTSPRecordSet& operator=(const CTSPRecordSet&) = default;

  KORVANE_CONFIGDB_TSP_COLUMNS(KORVANE_CONFIGDB_MEMBER)

  std::string GetDefaultSQL() const override { return "[TSP]"; }
  void DoFieldExchange(CFieldExchange* pFX) override{KORVANE_CONFIGDB_TSP_COLUMNS(
      KORVANE_CONFIGDB_EXCHANGE)} std::vector<SqlValue> ReuseValues() const {
    return {ToSqlValue(biTSPIPAddress)};
  }
  KeyField& Key() { return cntTSP; }

 protected:
  void DeleteDependents() override;
};

// [ZIV]: one row per PC running a CSTA application; natural key its address. Delete
// soft-deletes the application's dispatcher links.
class CCSPRecordSet : public CSoftDeleteRecordSet<CCSPRecordSet> {
 public:
  static constexpr const char* kReuseCondition = "bFlagDelete = 1 AND biCSPIPAddress = ?";
  static constexpr const char* kKeyCondition = "cntCSP = ?";

  explicit CCSPRecordSet(CDatabase* pDatabase = nullptr);
  CCSPRecordSet(const CCSPRecordSet&) = default;
  CCSPRecordSet& operator=(const CCSPRecordSet&) = default;

  KORVANE_CONFIGDB_ZIV_COLUMNS(KORVANE_CONFIGDB_MEMBER)

  std::string GetDefaultSQL() const override { return "[ZIV]"; }
  void DoFieldExchange(CFieldExchange* pFX) override{KORVANE_CONFIGDB_ZIV_COLUMNS(
      KORVANE_CONFIGDB_EXCHANGE)} std::vector<SqlValue> ReuseValues() const {
    return {ToSqlValue(biCSPIPAddress)};
  }
  KeyField& Key() { return cntCSP; }

 protected:
  void DeleteDependents() override;
};

// [TSPQVRLink]: which dispatcher rows a provider uses. Delete soft-deletes the device
// links of every provider to the objects of the dispatcher row's node.
class CQVRLinkRecordSet : public CSoftDeleteRecordSet<CQVRLinkRecordSet> {
 public:
  static constexpr const char* kReuseCondition = "bFlagDelete = 1 AND cntTSP = ? AND cntQVR = ?";
  static constexpr const char* kKeyCondition = "cntTSPQVRLink = ?";

  explicit CQVRLinkRecordSet(CDatabase* pDatabase = nullptr);
  CQVRLinkRecordSet(const CQVRLinkRecordSet&) = default;
  CQVRLinkRecordSet& operator=(const CQVRLinkRecordSet&) = default;

  KORVANE_CONFIGDB_TSPQVRLINK_COLUMNS(KORVANE_CONFIGDB_MEMBER)

  std::string GetDefaultSQL() const override { return "[TSPQVRLink]"; }
  void DoFieldExchange(CFieldExchange* pFX) override{KORVANE_CONFIGDB_TSPQVRLINK_COLUMNS(
      KORVANE_CONFIGDB_EXCHANGE)} std::vector<SqlValue> ReuseValues() const {
    return {ToSqlValue(cntTSP), ToSqlValue(cntQVR)};
  }
  KeyField& Key() { return cntTSPQVRLink; }

 protected:
  void DeleteDependents() override;
};

// [CSPQVRLink]: which dispatcher rows a CSTA application uses.
class CCSPQVRLinkRecordSet : public CSoftDeleteRecordSet<CCSPQVRLinkRecordSet> {
 public:
  static constexpr const char* kReuseCondition = "bFlagDelete = 1 AND cntCSP = ? AND cntQVR = ?";
  static constexpr const char* kKeyCondition = "cntCSPQVRLink = ?";

  explicit CCSPQVRLinkRecordSet(CDatabase* pDatabase = nullptr);
  CCSPQVRLinkRecordSet(const CCSPQVRLinkRecordSet&) = default;
  CCSPQVRLinkRecordSet& operator=(const CCSPQVRLinkRecordSet&) = default;

  KORVANE_CONFIGDB_CSPQVRLINK_COLUMNS(KORVANE_CONFIGDB_MEMBER)

  std::string GetDefaultSQL() const override { return "[CSPQVRLink]"; }
  void DoFieldExchange(CFieldExchange* pFX) override{KORVANE_CONFIGDB_CSPQVRLINK_COLUMNS(
      KORVANE_CONFIGDB_EXCHANGE)} std::vector<SqlValue> ReuseValues() const {
    return {ToSqlValue(cntCSP), ToSqlValue(cntQVR)};
  }
  KeyField& Key() { return cntCSPQVRLink; }
};

// [TSP1Line]: single-line client PCs and their extension. Delete first sets cntExtension
// and cntQVR to 0.
class CTspOLMRecordSet : public CSoftDeleteRecordSet<CTspOLMRecordSet> {
 public:
  static constexpr const char* kReuseCondition = "bFlagDelete = 1 AND cntExtension = ?";
  static constexpr const char* kKeyCondition = "cntTSP1Line = ?";

  explicit CTspOLMRecordSet(CDatabase* pDatabase = nullptr);
  CTspOLMRecordSet(const CTspOLMRecordSet&) = default;
  CTspOLMRecordSet& operator=(const CTspOLMRecordSet&) = default;

  KORVANE_CONFIGDB_TSP1LINE_COLUMNS(KORVANE_CONFIGDB_MEMBER)

  std::string GetDefaultSQL() const override { return "[TSP1Line]"; }
  void DoFieldExchange(CFieldExchange* pFX) override{KORVANE_CONFIGDB_TSP1LINE_COLUMNS(
      KORVANE_CONFIGDB_EXCHANGE)} std::vector<SqlValue> ReuseValues() const {
    return {ToSqlValue(cntExtension)};
  }
  KeyField& Key() { return cntTSP1Line; }

 protected:
  void ApplyDeleteChanges() override;
};

// [MGCGKLink]: links an extension to an entry and an address; soft-deleted with the
// extension.
class CMGCGKLinkRecordSet : public CSoftDeleteRecordSet<CMGCGKLinkRecordSet> {
 public:
  static constexpr const char* kReuseCondition =
      "bFlagDelete = 1 AND cntMGC = ? AND cntExtension = ?";
  static constexpr const char* kKeyCondition = "cntMGCGKLink = ?";

  explicit CMGCGKLinkRecordSet(CDatabase* pDatabase = nullptr);
  CMGCGKLinkRecordSet(const CMGCGKLinkRecordSet&) = default;
  CMGCGKLinkRecordSet& operator=(const CMGCGKLinkRecordSet&) = default;

  KORVANE_CONFIGDB_MGCGKLINK_COLUMNS(KORVANE_CONFIGDB_MEMBER)

  std::string GetDefaultSQL() const override { return "[MGCGKLink]"; }
  void DoFieldExchange(CFieldExchange* pFX) override{KORVANE_CONFIGDB_MGCGKLINK_COLUMNS(
      KORVANE_CONFIGDB_EXCHANGE)} std::vector<SqlValue> ReuseValues() const {
    return {ToSqlValue(cntMGC), ToSqlValue(cntExtension)};
  }
  KeyField& Key() { return cntMGCGKLink; }
};

// [INI]: global items addressed by application, topic and item. No soft delete, no
// stamps.
class CIniRecordSet : public CRecordset {
 public:
  explicit CIniRecordSet(CDatabase* pDatabase = nullptr);
  CIniRecordSet(const CIniRecordSet&) = default;
  CIniRecordSet& operator=(const CIniRecordSet&) = default;

  KORVANE_CONFIGDB_INI_COLUMNS(KORVANE_CONFIGDB_MEMBER)

  std::string GetDefaultSQL() const override { return "[INI]"; }
  void DoFieldExchange(CFieldExchange* pFX) override{
      KORVANE_CONFIGDB_INI_COLUMNS(KORVANE_CONFIGDB_EXCHANGE)} KeyField& Key() {
    return cntIni;
  }
};

// [SyncDatabase]: counters addressed by topic and item; 'Global'/'SyncCounter' is the
// sync counter. No soft delete, no stamps.
class CSyncDatabaseRecordSet : public CRecordset {
 public:
  explicit CSyncDatabaseRecordSet(CDatabase* pDatabase = nullptr);
  CSyncDatabaseRecordSet(const CSyncDatabaseRecordSet&) = default;
  CSyncDatabaseRecordSet& operator=(const CSyncDatabaseRecordSet&) = default;

  KORVANE_CONFIGDB_SYNCDATABASE_COLUMNS(KORVANE_CONFIGDB_MEMBER)

  std::string GetDefaultSQL() const override { return "[SyncDatabase]"; }
  void DoFieldExchange(CFieldExchange* pFX) override{
      KORVANE_CONFIGDB_SYNCDATABASE_COLUMNS(KORVANE_CONFIGDB_EXCHANGE)} KeyField& Key() {
    return cntSyncDatabase;
  }
};

}  // namespace korvane::configdb
