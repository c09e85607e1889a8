// CQVRConfig: the dispatcher's configuration (registry section "QVR"). A dispatcher PC is
// known by its IPv4 address and owns every live [QVR] row with that address: the general
// row (cntBox 0) carries the settings, each other row a PBX node ([Box] row) it serves
// and the port on which it serves that node's clients.
//
// Load finds the own address, reads the general row (creating it from the defaults when
// it is missing), the node list, the client address lists and the application logins,
// and stamps the program version into the general row. It returns true always; the
// outcome is in bDatabaseRead, bDatabaseReadOnly, bRowCreated and bNoIPAddress. Save writes the
// node list, the general settings and the single-line clients back in one transaction (all
// or nothing; after a failure the object is as before the save). Database errors never leave
// these operations: they end them with the debug lines and events of the failure paths.
// The settings are used only while bDatabaseRead is set.
//
// The editing operations (nodes, single-line clients, own address) prepare what Save
// writes; the service itself does not call them.
//
// Thread rules: none inside. Load, Save, the tests and the readers run on the thread that
// owns the object (the service's message loop); the login check may call the tests under
// its own lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/dispatcher_config/config.h"
#include "korvane/dispatcher_config/fw_ip_info.h"
#include "korvane/dispatcher_config/node_file.h"
#include "korvane/dispatcher_config/node_info.h"

namespace korvane::configdb {

class CDatabase;
class CQVRRecordSet;

// A user and password that a client presents in its association.
struct CApplicationLogin {
  std::string sUser;
  std::string sPassword;
};

class CQVRConfig : public CConfig {
 public:
  // Sets the defaults and registers the object as the configuration instance (unless one
  // is registered already).
  CQVRConfig();
  ~CQVRConfig() override;

  // The process's one CQVRConfig, constructed and loaded on the first call; it lives until
  // the process ends. Null when another configuration object was registered first.
  static CQVRConfig* GetInstance();
  // Process-wide, before the first Load: the database is opened only when it exists and
  // holds the configuration's tables, as it is (the dispatcher's way); a missing, empty or
  // unreadable one fails the Load with its reason. By default a missing database is
  // created with its schema.
  static void SetExistingDatabaseOnly(bool existing);

  // ---- CConfig
  bool Load() override;
  std::string GetSectionName() const override;

  // Writes the configuration to the database; `newRowSet` (may be null) is the record set
  // with which a missing general row is created. True on success.
  virtual bool Save(CQVRRecordSet* newRowSet);
  bool Save() override { return Save(nullptr); }

  // ---- node list
  // Entry 0 is the general row's node (its listener port and trace switch) carrying the
  // number and name of the first PBX node; the PBX nodes follow from entry 1 in the map's
  // order. When the general row is missing but PBX nodes exist, entry 0 is made from the
  // settings, so that every PBX node has an entry from 1 on.
  std::vector<CNodeInfo> GetNodes() const;
  // Files a copy of the node under its cntQVR, replacing any node filed there. The second
  // form also marks the caller's node as stored (bStored); the filed copy keeps the mark
  // the node had before.
  void SetNode(const CNodeInfo& node);
  void SetNode(CNodeInfo& node);
  void DeleteNode(std::int32_t key);
  void RemoveAllNodes();
  bool GetNode(std::int32_t key, CNodeInfo& node) const;
  bool HasNodeId(std::int32_t number) const;
  // 8001 for an empty list, else one more than the larger of 8000 and the highest
  // listener port of the nodes.
  std::int32_t GetNextFreeQvrPort() const;
  // Writes the node list to the file (node_file.h), creating or emptying it. Throws
  // std::system_error when the file cannot be written; it may then be incomplete.
  void ExportNodes(const std::filesystem::path& file) const;
  // Reads the file's nodes into `nodes` (the caller's map, not the node list). Throws
  // std::system_error when the file cannot be read and NodeFileError when it is malformed;
  // `nodes` is then unchanged.
  void ImportNodes(const std::filesystem::path& file, NodeMap& nodes) const;

  // ---- own address
  // The next Load uses the text as this PC's address.
  void SetManualIPAddress(std::string_view address);
  static std::uint32_t IpStringToNumber(std::string_view text);
  static std::string IpNumberToString(std::uint32_t address);

  // ---- client address tests (never fail; nothing loaded gives false)
  bool IsTSPAddress(std::uint32_t address) const;
  bool IsCSPAddress(std::uint32_t address) const;
  bool IsTSP1LineAddress(std::uint32_t address) const;
  // An entry of m_arrSingleLine has the address and exactly this device text.
  bool IsTSP1LineDevice(std::string_view device, std::uint32_t address) const;

  // ---- single-line clients (edited in memory, written by Save)
  // A negative index, and for Set and Remove an index at or past the end, throws
  // std::invalid_argument.
  std::size_t GetFirewallCount() const { return m_arrSingleLine.size(); }
  // The entry's address, extension and text; a default record for an index at or past
  // the end.
  FwIPEntry GetFirewallEntry(std::ptrdiff_t index) const;
  // Replaces address, extension and text and marks the entry modified.
  void SetFirewallEntry(std::ptrdiff_t index, const FwIPEntry& client);
  // Appends a new entry; returns its index.
  std::size_t AddFirewallEntry(const FwIPEntry& client);
  // Removes the entry; a stored one is remembered so that Save deletes its row.
  void RemoveFirewallEntry(std::ptrdiff_t index);

  // ---- other database operations
  // The [INI] DBVersion text with "." turned into ","; empty when there is none.
  std::string GetDBVersion() const;
  // Renames the extension, ACD group or extension group with that identifier.
  bool ChangeLineName(std::string_view extensionId, std::string_view name) const;
  // The version text of the named program file; empty when it has none.
  static std::string GetFileVersion(std::string_view file);

  // ---- settings (the names of the [QVR] columns they hold)
  bool bNoIPAddress = false;
  std::uint32_t nNodeCount = 0;
  std::int32_t iLineUsage;
  bool bTraceFile = false;
  std::int32_t cntOwnRow = 0;
  std::string sCallNumber;
  std::string sCSTAPassword;
  std::string sCSTAUser;
  std::int32_t iCSTAReestablishPeriod;
  std::uint8_t iHeartbeatTimeout;
  std::uint8_t iHeartbeatPeriod;
  std::int32_t iSystem;
  std::int32_t iBaudrate;
  std::int32_t iTransmissionInterval;
  std::int32_t iConsistencyTestPeriod;
  std::int32_t iCSTAInvokeTimeout;
  std::int32_t byCapiController;
  std::string sCapiDll;
  std::int32_t iQVRListenerPort;
  std::uint32_t dwOwnIPAddress = 0;
  bool bDatabaseRead = false;
  bool bDatabaseReadOnly = false;
  bool bRowCreated = false;

  // Application logins, read from the registry section on every Load (registry values
  // TSPLoginUser, TSPLoginPassword, CSPLoginUser, ...; their defaults otherwise).
  CApplicationLogin loginTSP;
  CApplicationLogin loginCSP;
  CApplicationLogin loginTSP1Line;
  // Requests one client may have pending at the node before the next are refused as
  // resource busy: registry value MaxPendingPerClient (REG_DWORD) in the section, read on
  // every Load, the default otherwise; no [QVR] column.
  std::uint32_t dwMaxPendingPerClient;

  std::map<std::int32_t, CNodeInfo> m_mapNodes;         // by cntQVR
  std::map<std::int32_t, CNodeInfo> m_mapRemovedNodes;  // removed since the last save
  std::vector<FwIPEntry> m_arrSingleLine;
  std::vector<FwIPEntry> m_arrRemovedSingleLine;
  std::map<std::uint32_t, std::string> m_mapTSPAddresses;
  std::map<std::uint32_t, std::string> m_mapCSPAddresses;
  std::map<std::uint32_t, std::string> m_mapSingleLineAddresses;  // address -> extension

 private:
  // Load steps.
  bool InstallDataSource();
  std::string SelectOwnAddress();
  void ResolveIPAddress();
  void LoadApplicationLogins();
  void LoadPendingLimit();
  void LoadOwnRow();
  void LoadNodes(CDatabase& db);
  bool LoadClientLists(CDatabase& db);  // the TSP and CSP addresses, then the firewall list
  void LoadFirewallList(CDatabase& db);
  void WriteServiceVersion();
  void ReportLoadError(const std::string& text);

  // Save steps.
  void DeleteRemovedNodes(CDatabase& db);
  void CreateGeneralRowIfMissing(CQVRRecordSet& main);
  void SaveNodes(CQVRRecordSet& main, CDatabase& db);
  void SaveCommonSettings(CQVRRecordSet& main);
  void SaveFirewallList(CDatabase& db);
  void SetSharedSettings(CQVRRecordSet& row) const;

  std::string sManualIPAddress;
  bool bManualIPAddress = false;
};

}  // namespace korvane::configdb
