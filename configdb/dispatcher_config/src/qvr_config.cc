// Construction, the node list and its editing, the address tests and the single-line
// client list of the dispatcher configuration.
#include "korvane/dispatcher_config/qvr_config.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "config_trace.h"
#include "korvane/configdb/default_logins.h"
#include "korvane/configdb/file_version.h"
#include "korvane/configdb/ip_address_text.h"
#include "korvane/dispatcher_config/qvr_config_defaults.h"

namespace korvane::configdb {

using detail::ConfigTrace;

// Members without an initializer here take theirs from the class definition. Load may replace
// these values later; the constructor itself reads neither registry nor database.
CQVRConfig::CQVRConfig()
    : iLineUsage(qvr_defaults::kLineUsage),
      sCallNumber(qvr_defaults::kCallNumber),
      sCSTAPassword(default_logins::kCSTAPassword),
      sCSTAUser(default_logins::kCSTAUser),
      iCSTAReestablishPeriod(qvr_defaults::kCSTAReestablishPeriod),
      iHeartbeatTimeout(qvr_defaults::kHeartbeatTimeout),
      iHeartbeatPeriod(qvr_defaults::kHeartbeatPeriod),
      iSystem(qvr_defaults::kSystem),
      iBaudrate(qvr_defaults::kBaudrate),
      iTransmissionInterval(qvr_defaults::kTransmissionInterval),
      iConsistencyTestPeriod(qvr_defaults::kConsistencyTestPeriod),
      iCSTAInvokeTimeout(qvr_defaults::kCSTAInvokeTimeout),
      byCapiController(qvr_defaults::kCapiController),
      sCapiDll(qvr_defaults::kCapiDll),
      iQVRListenerPort(qvr_defaults::kQVRListenerPort),
      loginTSP{std::string(default_logins::kTSPLoginUser),
               std::string(default_logins::kTSPLoginPassword)},
      loginCSP{std::string(default_logins::kCSPLoginUser),
               std::string(default_logins::kCSPLoginPassword)},
      loginTSP1Line{std::string(default_logins::kTSP1LineLoginUser),
                    std::string(default_logins::kTSP1LineLoginPassword)},
      dwMaxPendingPerClient(qvr_defaults::kMaxPendingPerClient) {
  // Has no effect when an object is registered already, so a second CQVRConfig can exist beside
  // the registered one.
  RegisterInstance(this);
}

CQVRConfig::~CQVRConfig() { ConfigTrace("CConfig:    Destructor called\n"); }

// The static makes the object once, and its constructor registers it; CConfig::GetInstance then
// loads whichever object is registered. If another CQVRConfig was registered earlier, the cast
// succeeds and returns that one, not the object made here.
CQVRConfig* CQVRConfig::GetInstance() {
  // Never destroyed: its destructor would run at exit after the trace sink's per-thread
  // state is gone. Nothing is saved on the way out anyway.
  static CQVRConfig* const instance = new CQVRConfig;
  (void)instance;
  // The instance is the registered one unless another configuration object came first.
  return dynamic_cast<CQVRConfig*>(CConfig::GetInstance());
}

std::string CQVRConfig::GetSectionName() const { return "QVR"; }

std::uint32_t CQVRConfig::IpStringToNumber(std::string_view text) {
  // The qualification is needed: the unqualified name would find this member and call itself
  // without end.
  return configdb::IpStringToNumber(text);
}

std::string CQVRConfig::IpNumberToString(std::uint32_t address) {
  return configdb::IpNumberToString(address);
}

std::string CQVRConfig::GetFileVersion(std::string_view file) { return GetFileVersionText(file); }

// ---- node list

std::vector<CNodeInfo> CQVRConfig::GetNodes() const {
  ConfigTrace("CConfig:    > GetNodes\n");
  const CNodeInfo* general = nullptr;
  std::vector<CNodeInfo> entries;
  entries.reserve(m_mapNodes.size() + 1);
  // Reserves the place of the general node before the PBX nodes are appended. Being a new
  // CNodeInfo it takes a temporary key on every call, even when the entry is overwritten or
  // cleared below.
  entries.emplace_back();  // entry 0
  for (const auto& [key, node] : m_mapNodes) {
    if (node.cntBox == 0) general = &node;  // the last one visited stays
  }
  for (const auto& [key, node] : m_mapNodes) {
    // Any cntBox other than 0 counts as a PBX node, including the default -1 of a node that has no
    // [Box] row yet.
    if (node.cntBox != 0) entries.push_back(node);
  }
  if (general != nullptr) {
    entries[0] = *general;
  } else if (entries.size() > 1) {
    // No general row (it could not be created): entry 0 stands for it with the settings,
    // so that every PBX node keeps an entry from 1 on.
    entries[0].cntQVR = cntOwnRow;
    entries[0].cntBox = 0;
    entries[0].iVNode = 0;
    entries[0].iQVRListenerPort = iQVRListenerPort;
    entries[0].bTraceFile = bTraceFile;
  } else {
    // Reached only without a general node and without PBX nodes: the list is then empty instead of
    // holding a lone placeholder.
    entries.clear();
  }
  if (entries.size() > 1) {
    // With PBX nodes under keys 5 and 9, entry 0 shows the number and name of node 5. A general
    // node on its own keeps its own number and name.
    entries[0].iVNode = entries[1].iVNode;
    entries[0].sBoxName = entries[1].sBoxName;
  }
  ConfigTrace("CConfig:    < GetNodes\n");
  return entries;
}

void CQVRConfig::SetNode(const CNodeInfo& node) {
  // The key is the node's cntQVR at this moment. If a caller changes cntQVR and files the node
  // again, the entry under the old key remains until DeleteNode removes it.
  m_mapNodes.insert_or_assign(node.cntQVR, node);
  nNodeCount = static_cast<std::uint32_t>(m_mapNodes.size());
}

void CQVRConfig::SetNode(CNodeInfo& node) {
  // as_const selects the const overload; without it the call would recurse into this one. Filing
  // comes before marking, so the copy in the map does not receive the new mark.
  SetNode(std::as_const(node));
  node.bStored = true;
}

void CQVRConfig::DeleteNode(std::int32_t key) {
  auto found = m_mapNodes.find(key);
  // The node is copied to the removed list before it is erased from the map. A key that is not in
  // the list is recorded too, with a default node in place of the missing one.
  m_mapRemovedNodes.insert_or_assign(key, found != m_mapNodes.end() ? found->second : CNodeInfo());
  if (found != m_mapNodes.end()) m_mapNodes.erase(found);
  nNodeCount = static_cast<std::uint32_t>(m_mapNodes.size());
}

// Goes through DeleteNode so that each node also lands in m_mapRemovedNodes; clearing the map
// would lose them. DeleteNode takes the key by value, so erasing the entry does not invalidate it.
void CQVRConfig::RemoveAllNodes() {
  while (!m_mapNodes.empty()) DeleteNode(m_mapNodes.begin()->first);
}

bool CQVRConfig::GetNode(std::int32_t key, CNodeInfo& node) const {
  auto found = m_mapNodes.find(key);
  if (found == m_mapNodes.end()) return false;
  node = found->second;
  return true;
}

bool CQVRConfig::HasNodeId(std::int32_t number) const {
  return std::any_of(m_mapNodes.begin(), m_mapNodes.end(),
                     [number](const auto& entry) { return entry.second.iVNode == number; });
}

std::int32_t CQVRConfig::GetNextFreeQvrPort() const {
  // The loop below would give the same 8001, since it starts from 8000.
  if (m_mapNodes.empty()) return 8001;
  // Compared as unsigned numbers: a negative port stands above every other.
  std::uint64_t highest = 8000;
  for (const auto& [key, node] : m_mapNodes)
    highest = std::max<std::uint64_t>(highest, static_cast<std::uint32_t>(node.iQVRListenerPort));
  // Ports 8001 and 8005 give 8006, and a lone 7700 gives 8001. The sum is made in 64 bits: a port
  // of -1 counts as 4294967295, whose successor would wrap to 0 in 32 bits, and the result is
  // capped at 2147483647.
  return static_cast<std::int32_t>(std::min<std::uint64_t>(highest + 1, INT32_MAX));
}

// Only stores the text, without checking it, and withdraws an earlier report that no address was
// found.
void CQVRConfig::SetManualIPAddress(std::string_view address) {
  sManualIPAddress = address;
  bManualIPAddress = true;
  bNoIPAddress = false;
}

// ---- address tests

bool CQVRConfig::IsTSPAddress(std::uint32_t address) const {
  return m_mapTSPAddresses.contains(address);
}

bool CQVRConfig::IsCSPAddress(std::uint32_t address) const {
  return m_mapCSPAddresses.contains(address);
}

// Looks in the address map, whereas IsTSP1LineDevice searches m_arrSingleLine. The editing methods
// below change only the array, so an added client is known to the device test at once but not to
// this one.
bool CQVRConfig::IsTSP1LineAddress(std::uint32_t address) const {
  return m_mapSingleLineAddresses.contains(address);
}

bool CQVRConfig::IsTSP1LineDevice(std::string_view device, std::uint32_t address) const {
  // An empty device is refused first, as it would otherwise match an entry whose extension is
  // empty.
  if (device.empty()) return false;
  return std::any_of(m_arrSingleLine.begin(), m_arrSingleLine.end(), [&](const FwIPEntry& client) {
    return client.dwAddress == address && client.sExtensionId == device;
  });
}

// ---- single-line clients

namespace {

// Kept apart from RequireEntry for GetFirewallEntry, which accepts an index past the end. Without
// this test -1 would become a huge unsigned number there and quietly yield a default record.
void RequireNotNegative(std::ptrdiff_t index) {
  if (index < 0) throw std::invalid_argument("single-line client index is negative");
}

std::size_t RequireEntry(std::ptrdiff_t index, std::size_t count) {
  RequireNotNegative(index);
  // The sign is already checked, so the cast keeps the value. With 2 entries, index 1 passes and
  // index 2 throws.
  if (static_cast<std::size_t>(index) >= count) {
    throw std::invalid_argument("single-line client index is past the end");
  }
  return static_cast<std::size_t>(index);
}

}  // namespace

FwIPEntry CQVRConfig::GetFirewallEntry(std::ptrdiff_t index) const {
  RequireNotNegative(index);
  // Only address, extension and text are copied, so the caller does not see the bookkeeping flags
  // of the stored entry.
  FwIPEntry record;
  if (static_cast<std::size_t>(index) < m_arrSingleLine.size()) {
    const FwIPEntry& entry = m_arrSingleLine[static_cast<std::size_t>(index)];
    record.dwAddress = entry.dwAddress;
    record.sExtensionId = entry.sExtensionId;
    record.sTxt = entry.sTxt;
  }
  return record;
}

void CQVRConfig::SetFirewallEntry(std::ptrdiff_t index, const FwIPEntry& client) {
  FwIPEntry& entry = m_arrSingleLine[RequireEntry(index, m_arrSingleLine.size())];
  // Copied field by field so that the entry's other members survive; an entry added since the last
  // save keeps bAdded beside bModified.
  entry.dwAddress = client.dwAddress;
  entry.sExtensionId = client.sExtensionId;
  entry.sTxt = client.sTxt;
  entry.bModified = true;
}

std::size_t CQVRConfig::AddFirewallEntry(const FwIPEntry& client) {
  // Starts from a fresh record so that flags set in the caller's `client` are not taken over.
  FwIPEntry entry;
  entry.dwAddress = client.dwAddress;
  entry.sExtensionId = client.sExtensionId;
  entry.sTxt = client.sTxt;
  entry.bAdded = true;
  m_arrSingleLine.push_back(std::move(entry));
  return m_arrSingleLine.size() - 1;
}

void CQVRConfig::RemoveFirewallEntry(std::ptrdiff_t index) {
  const auto entry = m_arrSingleLine.begin() +
                     static_cast<std::ptrdiff_t>(RequireEntry(index, m_arrSingleLine.size()));
  // An entry with bAdded set has no row to delete and is simply dropped. The copy must be taken
  // before the erase, which also moves each later entry down by one index.
  if (!entry->bAdded) m_arrRemovedSingleLine.push_back(*entry);
  m_arrSingleLine.erase(entry);
}

}  // namespace korvane::configdb
