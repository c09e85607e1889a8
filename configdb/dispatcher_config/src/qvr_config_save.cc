// Saving the dispatcher configuration: removed nodes, the general row, one [QVR] and one
// [Box] row per node, the settings in every row of this PC, the single-line clients.
// All of it in one transaction: a reader sees the old configuration or the new one, and a
// save that fails or is killed part way leaves the old rows (and the object as it was).
#include <vector>

#include "config_trace.h"
#include "korvane/configdb/database.h"
#include "korvane/configdb/db_exception.h"
#include "korvane/configdb/ip_address_text.h"
#include "korvane/configdb/node_tables.h"
#include "korvane/configdb/transaction.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "qvr_database.h"

namespace korvane::configdb {

using detail::ConfigTrace;

namespace {

constexpr std::int32_t kLinkTcpIp = 9;

double AddressValue(std::uint32_t address) { return static_cast<double>(address); }

}  // namespace

bool CQVRConfig::Save(CQVRRecordSet* newRowSet) {
  ConfigTrace("CConfig:    > Save\n");
  // What the save changes in the object, for a save that does not reach its commit.
  const std::map<std::int32_t, CNodeInfo> nodes = m_mapNodes;
  const std::map<std::int32_t, CNodeInfo> removedNodes = m_mapRemovedNodes;
  const std::vector<FwIPEntry> singleLine = m_arrSingleLine;
  const std::vector<FwIPEntry> removedSingleLine = m_arrRemovedSingleLine;
  nNodeCount = static_cast<std::uint32_t>(m_mapNodes.size());
  const char* failure = nullptr;
  std::string failureText;
  try {
    CDatabase db;
    detail::OpenConfigurationDatabase(db);
    Transaction transaction(db);
    CQVRRecordSet main(&db);
    DeleteRemovedNodes(db);
    CreateGeneralRowIfMissing(main);
    SaveNodes(main, db);
    SaveCommonSettings(main);
    SaveFirewallList(db);
    transaction.Commit();
  } catch (const CDBException& e) {
    failure = "CConfig:    DB Exception caught in Load(): ";
    failureText = e.m_strError;
  } catch (...) {
    failure = "CConfig:    Unknown exception caucht in Load()";
  }
  if (failure != nullptr) {
    ConfigTrace(failure + failureText + "\n");
    ConfigTrace("CConfig:    < Save\n");
    m_mapNodes = nodes;
    m_mapRemovedNodes = removedNodes;
    m_arrSingleLine = singleLine;
    m_arrRemovedSingleLine = removedSingleLine;
    nNodeCount = static_cast<std::uint32_t>(m_mapNodes.size());
    return false;
  }
  // The caller's row set reads on a connection of its own: it sees the rows once committed.
  if (newRowSet != nullptr && newRowSet->IsOpen()) newRowSet->Requery();
  ConfigTrace("CConfig:    < Save\n");
  CConfig::Save();
  return true;
}

void CQVRConfig::DeleteRemovedNodes(CDatabase& db) {
  CQVRRecordSet removed(&db);
  for (const auto& [key, node] : m_mapRemovedNodes) {
    if (node.cntQVR < 0) continue;  // never stored
    removed.SetFilter("cntQVR = ? AND bFlagDelete = 0", node.cntQVR);
    removed.Open();
    if (!removed.IsEOF()) removed.Delete();
  }
  m_mapRemovedNodes.clear();
}

void CQVRConfig::SetSharedSettings(CQVRRecordSet& row) const {
  row.iLineUsage = iLineUsage;
  row.sCallNumber = sCallNumber;
  row.sCSTAPassword = sCSTAPassword;
  row.sCSTAUser = sCSTAUser;
  row.iCSTAReestablishPeriod = iCSTAReestablishPeriod;
  row.iHeartbeatTimeout = static_cast<std::int32_t>(iHeartbeatTimeout);
  row.iHeartbeatPeriod = static_cast<std::int32_t>(iHeartbeatPeriod);
  row.iBaudrate = iBaudrate;
  row.iConsistencyTestPeriod = iConsistencyTestPeriod;
  row.iCSTAInvokeTimeout = iCSTAInvokeTimeout;
  row.iSystem = iSystem;
  row.iTransmissionInterval = iTransmissionInterval;
  row.sCapiDll = sCapiDll;
  row.byCapiController = byCapiController;
}

void CQVRConfig::CreateGeneralRowIfMissing(CQVRRecordSet& main) {
  main.SetFilter("biQVRIPAddress = ? AND cntBox = 0 AND bFlagDelete = 0",
                 AddressValue(dwOwnIPAddress));
  main.Open();
  if (!main.IsEOF()) return;

  ConfigTrace("CConfig:    No entries for this QVR found in the Databse. Creating an entry\n");
  main.AddNew();
  main.cntBox = 0;
  main.biQVRIPAddress = AddressValue(dwOwnIPAddress);
  main.bTraceFile = bTraceFile;
  main.iQVRListenerPort = iQVRListenerPort;
  SetSharedSettings(main);
  main.Update();
  main.Requery();
}

void CQVRConfig::SaveNodes(CQVRRecordSet& main, CDatabase& db) {
  CBoxRecordSet box(&db);
  std::vector<std::int32_t> keys;
  keys.reserve(m_mapNodes.size());
  for (const auto& [key, node] : m_mapNodes) keys.push_back(key);

  for (const std::int32_t key : keys) {
    CNodeInfo& node = m_mapNodes.at(key);
    if (node.cntBox == 0) continue;  // the general row's node

    main.SetFilter("cntQVR = ? AND bFlagDelete = 0", node.cntQVR);
    main.Open();
    const bool isNew = main.IsEOF();
    if (isNew) {
      main.AddNew();
    } else {
      main.Edit();
    }
    main.bTraceFile = node.bTraceFile;
    main.iQVRListenerPort = node.iQVRListenerPort;
    main.biQVRIPAddress = AddressValue(dwOwnIPAddress);
    SetSharedSettings(main);

    box.SetFilter("iVNode = ? AND bFlagDelete = 0", node.iVNode);
    box.Open();
    if (box.IsEOF()) {
      box.AddNew();
    } else {
      box.Edit();
    }
    box.sIP = IpNumberToString(node.dwAddress);
    box.iVNode = node.iVNode;
    box.iIPPort = node.iIPPort;
    box.sBoxName = node.sBoxName;
    box.Update();
    box.Requery();
    if (box.IsEOF()) throw CDBException(0, "the node's [Box] row was not found after writing it");
    box.MoveFirst();

    main.cntBox = box.cntBox.value();
    main.Update();
    if (isNew) {
      // The node is filed under its row's key from now on, so a later change of it
      // replaces it instead of filing a second copy.
      main.MoveLast();
      CNodeInfo stored = std::move(node);
      m_mapNodes.erase(key);
      stored.cntQVR = main.cntQVR;
      stored.cntBox = main.cntBox;
      m_mapNodes.insert_or_assign(stored.cntQVR, std::move(stored));
    }
  }
  nNodeCount = static_cast<std::uint32_t>(m_mapNodes.size());
}

void CQVRConfig::SaveCommonSettings(CQVRRecordSet& main) {
  const std::string version = GetFileVersion("QVRService.exe");
  main.SetFilter("biQVRIPAddress = ? AND bFlagDelete = 0", AddressValue(dwOwnIPAddress));
  main.Open();
  bool generalMet = false;
  for (; !main.IsEOF(); main.MoveNext()) {
    main.Edit();
    if (iLineUsage != kLinkTcpIp && !generalMet && main.cntBox == 0) {
      main.iQVRListenerPort = iQVRListenerPort;
      main.bTraceFile = bTraceFile;
    }
    if (main.cntBox == 0) generalMet = true;
    SetSharedSettings(main);
    main.biQVRIPAddress = AddressValue(dwOwnIPAddress);
    main.sVersion = version;
    main.Update();
  }
}

}  // namespace korvane::configdb
