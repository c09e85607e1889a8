// The node half of Save: for each changed entry of the dispatcher list, its [TSPQVRLink] row
// with the [QVR] row it points to and the [Box] row of the node number (made when missing);
// the link rows of removed entries are soft-deleted. A row is written only when one of its
// values changed.
#include <mutex>

#include "database_steps.h"
#include "db_trace.h"
#include "korvane/configdb/node_tables.h"
#include "korvane/provider_config/xelt_reg.h"
#include "row_edit.h"
#include "stored_address.h"

namespace korvane::provider {

namespace {

using config_db::AssignIfDifferent;
using configdb::DateTime;

// The key of the live [Box] row of the node number; a row with only that number is added
// when there is none.
std::int32_t BoxKeyOf(configdb::CDatabase* db, std::int32_t nodeNumber) {
  configdb::CBoxRecordSet box(db);
  box.SetFilter("iVNode = ?", nodeNumber);
  box.Open();
  if (!box.IsEOF()) return box.cntBox;
  box.AddNew();
  box.iVNode = nodeNumber;
  box.Update();
  box.MoveLast();  // the new row (or the soft-deleted one taken back)
  return box.cntBox;
}

// Writes the node's address and port and the node key into the [QVR] row the record set
// shows, or into a new one; the row's key.
std::int32_t WriteDispatcherRow(configdb::CQVRRecordSet& qvr, const CNodeIDInfo& node,
                                std::int32_t cntBox) {
  const bool added = config_db::EditOrAddNew(qvr);
  bool changed = AssignIfDifferent(qvr.biQVRIPAddress,
                                   config_db::NumberToStoredAddress(node.m_dwIPAddress), added);
  changed |= AssignIfDifferent(qvr.iQVRListenerPort, node.m_iIPPort, added);
  changed |= AssignIfDifferent(qvr.cntBox, cntBox, added);
  if (!changed) {
    qvr.CancelUpdate();
    return qvr.cntQVR;
  }
  qvr.dtLastLocalModified = DateTime::Now();
  qvr.Update();
  if (added) qvr.MoveLast();  // the new row (or the soft-deleted one taken back)
  return qvr.cntQVR;
}

}  // namespace

void SaveNodes(CXeltReg& store) {
  config_db::Trace("Xelt DBA: > SaveNodes\n");
  DeleteRemovedNodeLinks(store);
  for (const auto& node : store.m_arrQVRNodes) {
    if (!node->m_bChanged) continue;
    if (node->m_cntTSPQVRLink < 0) {
      AddNode(store, *node);
    } else {
      ChangeNode(store, *node);
    }
  }
  store.m_nNumNodes = static_cast<std::int32_t>(store.m_arrQVRNodes.size());
  config_db::Trace("Xelt DBA: < SaveNodes\n");
}

void DeleteRemovedNodeLinks(CXeltReg& store) {
  config_db::DeleteLinksOfRemoved<configdb::CQVRLinkRecordSet>(
      store.m_pDatabase.get(), store.m_arrRemovedNodes, "cntTSPQVRLink = ?",
      &CNodeIDInfo::m_cntTSPQVRLink);
}

void AddNode(CXeltReg& store, CNodeIDInfo& node) {
  config_db::Trace("Xelt DBA: > AddNode\n");
  configdb::CDatabase* db = store.m_pDatabase.get();
  const std::int32_t cntBox = BoxKeyOf(db, node.nVNodeID);
  configdb::CQVRRecordSet qvr(db);
  qvr.SetFilter("biQVRIPAddress = ? AND iQVRListenerPort = ? AND cntBox = ?",
                config_db::NumberToStoredAddress(node.m_dwIPAddress), node.m_iIPPort, cntBox);
  qvr.Open();
  const std::int32_t cntQVR = WriteDispatcherRow(qvr, node, cntBox);

  configdb::CQVRLinkRecordSet link(db);
  link.m_strFilter = "1 = 0";  // no rows: only to add one
  link.Open();
  link.AddNew();
  link.cntTSP = store.m_cntTSP;
  link.cntQVR = cntQVR;
  link.dtLastLocalModified = DateTime::Now();
  link.Update();
  link.MoveLast();  // the new row (or the soft-deleted one taken back)
  node.m_cntTSPQVRLink = link.cntTSPQVRLink;
  // Kept, so that a later change of the entry edits these rows instead of adding others.
  node.m_cntQVR = cntQVR;
  node.m_cntBox = cntBox;
  node.m_bChanged = 0;
  config_db::Trace("Xelt DBA: < AddNode\n");
}

void ChangeNode(CXeltReg& store, CNodeIDInfo& node) {
  config_db::Trace("Xelt DBA: > ChangeNode\n");
  configdb::CDatabase* db = store.m_pDatabase.get();
  configdb::CQVRLinkRecordSet link(db);
  link.SetFilter("cntTSPQVRLink = ?", node.m_cntTSPQVRLink);
  link.Open();
  const std::int32_t cntBox = BoxKeyOf(db, node.nVNodeID);
  if (!link.IsEOF()) {
    configdb::CQVRRecordSet qvr(db);
    qvr.SetFilter("cntQVR = ?", node.m_cntQVR);
    qvr.Open();
    node.m_cntQVR = WriteDispatcherRow(qvr, node, cntBox);
    node.m_cntBox = cntBox;
    if (link.cntQVR.value() != node.m_cntQVR) {
      link.Edit();
      link.cntQVR = node.m_cntQVR;
      link.dtLastLocalModified = DateTime::Now();
      link.Update();
    }
  }
  node.m_bChanged = 0;
  config_db::Trace("Xelt DBA: < ChangeNode\n");
}

}  // namespace korvane::provider
