// The node list of the store's system type 5 (m_arrQVRNodes): the dispatchers this provider
// reaches its PBX nodes through.
#include <mutex>

#include "korvane/provider_config/xelt_reg.h"
#include "list_index.h"

namespace korvane::provider {

// Null entries are dropped, so the loops over the list can dereference each element. Node numbers
// are not compared with those already present.
void CXeltReg::AddNodeEntry(std::unique_ptr<CNodeIDInfo> entry) {
  if (!entry) return;
  std::lock_guard lock(m_csLock);
  m_arrQVRNodes.push_back(std::move(entry));
  m_nNumNodes = static_cast<std::int32_t>(m_arrQVRNodes.size());
}

// The first match wins, so a later entry with the same number is not found. The lock ends on
// return, and the index holds only until the list changes.
int CXeltReg::FindNode(std::int32_t nodeNumber) const {
  std::lock_guard lock(m_csLock);
  for (std::size_t i = 0; i < m_arrQVRNodes.size(); ++i) {
    if (m_arrQVRNodes[i]->nVNodeID == nodeNumber) return static_cast<int>(i);
  }
  return -1;
}

std::int32_t CXeltReg::GetNodeID(int index) const {
  std::lock_guard lock(m_csLock);
  const CNodeIDInfo* node = EntryAt(m_arrQVRNodes, index);
  return node != nullptr ? node->nVNodeID : -1;
}

std::uint32_t CXeltReg::GetNodeIPAddress(int index) const {
  std::lock_guard lock(m_csLock);
  const CNodeIDInfo* node = EntryAt(m_arrQVRNodes, index);
  return node != nullptr ? node->m_dwIPAddress : 0xFFFFFFFFu;
}

std::int32_t CXeltReg::GetNodeIPPort(int index) const {
  std::lock_guard lock(m_csLock);
  const CNodeIDInfo* node = EntryAt(m_arrQVRNodes, index);
  return node != nullptr ? node->m_iIPPort : -1;
}

void CXeltReg::SetNode(int index, std::int32_t nodeNumber, std::uint32_t address,
                       std::int32_t port) {
  std::lock_guard lock(m_csLock);
  CNodeIDInfo* node = EntryAt(m_arrQVRNodes, index);
  // Index 0 inserts a new first node even if one exists. With 3 nodes, index 0 makes a fourth at
  // the front, 1 overwrites the second, and 7 or -1 appends.
  if (node == nullptr || index == 0) {
    node = InsertEntry(m_arrQVRNodes, index, std::make_unique<CNodeIDInfo>());
  }
  node->nVNodeID = nodeNumber;
  node->m_dwIPAddress = address;
  node->m_iIPPort = port;
  node->m_bChanged = 1;
  m_nNumNodes = static_cast<std::int32_t>(m_arrQVRNodes.size());
}

void CXeltReg::RemoveNode(int index) {
  std::lock_guard lock(m_csLock);
  // The node moves to m_arrRemovedNodes instead of being destroyed. A bad index moves nothing, and
  // the count below stays right either way.
  MoveEntry(m_arrQVRNodes, index, m_arrRemovedNodes);
  m_nNumNodes = static_cast<std::int32_t>(m_arrQVRNodes.size());
}

// Compares addresses, not node numbers, so a node that RemoveNode has taken out gives -1.
int CXeltReg::GetNodeIndex(const CNodeIDInfo* entry) const {
  std::lock_guard lock(m_csLock);
  return IndexOfEntry(m_arrQVRNodes, entry);
}

}  // namespace korvane::provider
