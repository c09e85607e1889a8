// The node half of Save: for each changed entry of the dispatcher list, its [TSPQVRLink] row
// with the [QVR] row it points to and the [Box] row of the node number (made when missing);
// the link rows of removed entries are soft-deleted. A row is written only when one of its
// values changed.
#include <mutex>

#include "db_trace.h"
#include "korvane/configdb/node_tables.h"
#include "korvane/provider_config/xelt_reg.h"
#include "stored_address.h"

namespace korvane::provider {

namespace {

using configdb::DateTime;

constexpr const char* kDispatcherRowFilter =
    "biQVRIPAddress = ? AND iQVRListenerPort = ? AND cntBox = ?";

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
  box.MoveLast();
  return box.cntBox;
}

void OpenDispatcherRow(configdb::CQVRRecordSet& qvr, const CNodeIDInfo& node,
                       std::int32_t cntBox) {
  qvr.SetFilter(kDispatcherRowFilter, config_db::NumberToStoredAddress(node.m_dwIPAddress),
                node.m_iIPPort, cntBox);
  qvr.Open();
}

}  // namespace

void CXeltReg::SaveNodes() {
  config_db::Trace("Xelt DBA: > SaveNodes\n");
  DeleteRemovedNodeLinks();
  for (const auto& node : m_arrQVRNodes) {
    if (!node->m_bChanged) continue;
    if (node->m_cntTSPQVRLink < 0) {
      AddNode(*node);
    } else {
      ChangeNode(*node);
    }
  }
  m_nNumNodes = static_cast<std::int32_t>(m_arrQVRNodes.size());
  config_db::Trace("Xelt DBA: < SaveNodes\n");
}

void CXeltReg::DeleteRemovedNodeLinks() {
  while (!m_arrRemovedNodes.empty()) {
    const CNodeIDInfo& node = *m_arrRemovedNodes.front();
    if (node.m_cntTSPQVRLink >= 0) {
      configdb::CQVRLinkRecordSet link(m_pDatabase.get());
      link.SetFilter("cntTSPQVRLink = ?", node.m_cntTSPQVRLink);
      link.Open();
      if (!link.IsEOF()) link.Delete();
    }
    m_arrRemovedNodes.erase(m_arrRemovedNodes.begin());
  }
}

void CXeltReg::AddNode(CNodeIDInfo& node) {
  config_db::Trace("Xelt DBA: > AddNode\n");
  configdb::CDatabase* db = m_pDatabase.get();
  const std::int32_t cntBox = BoxKeyOf(db, node.nVNodeID);
  const double address = config_db::NumberToStoredAddress(node.m_dwIPAddress);

  configdb::CQVRRecordSet qvr(db);
  OpenDispatcherRow(qvr, node, cntBox);
  const bool added = qvr.IsEOF();
  if (added) {
    qvr.AddNew();
  } else {
    qvr.Edit();
  }
  bool changed = added;
  if (added || qvr.cntBox.value() != cntBox) {
    qvr.cntBox = cntBox;
    changed = true;
  }
  if (added || qvr.biQVRIPAddress.value() != address) {
    qvr.biQVRIPAddress = address;
    changed = true;
  }
  if (added || qvr.iQVRListenerPort.value() != node.m_iIPPort) {
    qvr.iQVRListenerPort = node.m_iIPPort;
    changed = true;
  }
  if (changed) {
    qvr.dtLastLocalModified = DateTime::Now();
    qvr.Update();
    if (added) qvr.MoveLast();
  } else {
    qvr.CancelUpdate();
  }

  configdb::CQVRLinkRecordSet link(db);
  link.m_strFilter = "1 = 0";
  link.Open();
  link.AddNew();
  link.cntTSP = m_cntTSP;
  link.cntQVR = qvr.cntQVR;
  link.dtLastLocalModified = DateTime::Now();
  link.Update();
  link.MoveLast();
  node.m_cntTSPQVRLink = link.cntTSPQVRLink;
  // Kept so that a later change of the entry edits these rows instead of adding others.
  node.m_cntQVR = qvr.cntQVR;
  node.m_cntBox = cntBox;
  node.m_bChanged = 0;
  config_db::Trace("Xelt DBA: < AddNode\n");
}

void CXeltReg::ChangeNode(CNodeIDInfo& node) {
  config_db::Trace("Xelt DBA: > ChangeNode\n");
  configdb::CDatabase* db = m_pDatabase.get();
  configdb::CQVRLinkRecordSet link(db);
  link.SetFilter("cntTSPQVRLink = ?", node.m_cntTSPQVRLink);
  link.Open();
  const std::int32_t cntBox = BoxKeyOf(db, node.nVNodeID);

  if (!link.IsEOF()) {
    const double address = config_db::NumberToStoredAddress(node.m_dwIPAddress);
    configdb::CQVRRecordSet qvr(db);
    qvr.SetFilter("cntQVR = ?", node.m_cntQVR);
    qvr.Open();
    const bool added = qvr.IsEOF();
    if (added) {
      qvr.AddNew();
    } else {
      qvr.Edit();
    }
    bool moved = false;
    if (added || qvr.biQVRIPAddress.value() != address) {
      qvr.biQVRIPAddress = address;
      moved = true;
    }
    if (added || qvr.iQVRListenerPort.value() != node.m_iIPPort) {
      qvr.iQVRListenerPort = node.m_iIPPort;
      moved = true;
    }
    if (added || qvr.cntBox.value() != cntBox) {
      qvr.cntBox = cntBox;
      moved = true;
    }
    if (moved) {
      qvr.dtLastLocalModified = DateTime::Now();
      qvr.Update();
      if (added) qvr.MoveLast();  // the new row (or the soft-deleted one taken back)
    } else {
      qvr.CancelUpdate();
    }
    node.m_cntQVR = qvr.cntQVR;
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
