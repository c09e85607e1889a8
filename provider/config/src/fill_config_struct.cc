// FillConfigStruct: the store flattened into the record the provider and its UI exchange.
//
// The whole record is written: zeros first, so the bytes that carry no meaning (unused
// station entries, the rest of empty node records, reserved fields, alignment) are the same
// in every snapshot of one state. Texts are cut to their fields; stations beyond 5000 and
// nodes beyond 64 have no room and are left out with a trace. The neutral line never
// appears: the record's stations are the store's others, dense and in store order.
#include <cstring>
#include <mutex>

#include "korvane/provider/debug_output.h"
#include "korvane/provider/safe_format.h"
#include "korvane/provider_config/snapshot_text.h"
#include "korvane/provider_config/xelt_reg.h"

namespace korvane::provider {
namespace {

constexpr std::uint32_t kOnHoldCallState = 0x400;  // LINECALLSTATE_ONHOLD

void TraceLeftOut(const char* what, std::size_t count, std::size_t room) {
  char text[kFormatBufferSize];
  wsprintf_PS(text, "Xelt_3rd DBA: FillConfigStruct: %lu %s left out, the snapshot holds %lu\n",
              static_cast<std::uint32_t>(count), what, static_cast<std::uint32_t>(room));
  TspOutputDebugString(text);
}

void FillStations(const std::vector<std::unique_ptr<CStation>>& stations, XELT_CFG_t* cfg) {
  std::size_t count = 0;
  std::size_t leftOut = 0;
  for (const auto& station : stations) {
    if (station->IsNeutralLine()) continue;
    if (count == kMaxStations) {
      ++leftOut;
      continue;
    }
    WriteSnapshotText(cfg->szStationID[count], station->m_strID);
    WriteSnapshotText(cfg->szStationName[count], station->m_strName);
    ++count;
  }
  cfg->dwNumStations = static_cast<std::uint32_t>(count);
  if (leftOut != 0) TraceLeftOut("stations", leftOut, kMaxStations);
}

void FillNode(const CNodeIDInfo& node, XELT_NODE_t* record) {
  record->nVNodeID = node.nVNodeID;
  record->dwIPAddress = node.m_dwIPAddress;
  record->dwIPPort = static_cast<std::uint32_t>(node.m_iIPPort);
  WriteSnapshotText(record->szBoxName, node.m_strBoxName);
  WriteSnapshotText(record->szCountryCode, node.m_strCountryCode);
  WriteSnapshotText(record->szLocalAreaCode, node.m_strLocalAreaCode);
  WriteSnapshotText(record->szPBXNumber, node.m_strPBXNumber);
  record->dwLCRFlag = node.m_bLCRFlag;
  WriteSnapshotText(record->szCurrencyType, node.m_strCurrencyType);
}

// System type 3 takes every PBX node, 5 the dispatchers; any other type none.
void FillNodes(const std::vector<std::unique_ptr<CNodeIDInfo>>* nodes, XELT_CFG_t* cfg) {
  std::size_t count = 0;
  if (nodes != nullptr) {
    count = std::min(nodes->size(), kMaxNodes);
    for (std::size_t i = 0; i < count; ++i) FillNode(*(*nodes)[i], &cfg->node_id[i]);
    if (nodes->size() > kMaxNodes) TraceLeftOut("nodes", nodes->size() - kMaxNodes, kMaxNodes);
  }
  for (std::size_t i = count; i < kMaxNodes; ++i) cfg->node_id[i].nVNodeID = -1;
  cfg->dwNumNodes = static_cast<std::uint32_t>(count);
}

}  // namespace

void CXeltReg::FillConfigStruct(XELT_CFG_t* cfg) const {
  std::lock_guard lock(m_csLock);
  std::memset(cfg, 0, sizeof *cfg);
  cfg->dwPort = static_cast<std::uint32_t>(m_iPort);
  cfg->dwSystem = static_cast<std::uint32_t>(m_iSystem);
  FillStations(m_arrStations, cfg);
  FillNodes(m_iSystem == 3 ? &m_arrBoxNodes : m_iSystem == 5 ? &m_arrQVRNodes : nullptr, cfg);

  WriteSnapshotText(cfg->szUSBSaddr, m_strUSBSaddr);
  cfg->dwCheckInterval = static_cast<std::uint32_t>(m_iCheckInterval);
  cfg->dwCheckTimeOut = static_cast<std::uint32_t>(m_iCheckTimeOut);
  cfg->dwGarbage = static_cast<std::uint32_t>(m_iGarbage);
  cfg->dwBaudRate = static_cast<std::uint32_t>(m_iBaudRate);
  // The length counts what the field holds, so a reader never goes past it.
  cfg->byPassWordLength =
      static_cast<std::uint8_t>(WriteSnapshotText(cfg->szPassWord, m_strPassWord));
  cfg->dwSkivlo = static_cast<std::uint32_t>(m_iSkivlo);
  cfg->dwTrace = static_cast<std::uint32_t>(m_iTrace);
  WriteSnapshotText(cfg->szTrunkLow, m_strTrunkLow);
  WriteSnapshotText(cfg->szTrunkHigh, m_strTrunkHigh);
  WriteSnapshotText(cfg->szMOH_RCA_Low, m_strMOH_RCA_Low);
  WriteSnapshotText(cfg->szMOH_RCA_High, m_strMOH_RCA_High);
  WriteSnapshotText(cfg->szCAPIDLL, m_strCAPIDLL);
  cfg->dwCAPIcontroller = static_cast<std::uint32_t>(m_iCAPIcontroller);
  const bool holdLeftAlone = cfg->dwSystem < 3 || cfg->dwSystem == 4;
  cfg->dwSnapshotMask = holdLeftAlone && m_byIsMorvaVostrim == 0 ? kOnHoldCallState : 0;
  cfg->dwIPaddress00 = m_dwIPaddress00;
  cfg->dwIPport00 = static_cast<std::uint32_t>(m_iIPport00);
  WriteSnapshotText(cfg->szAMHOSTpassword, m_strAMHOSTpassword);
  WriteSnapshotText(cfg->szCSTAUser, m_strCSTAUser);
  cfg->dwTransmissionInterval = static_cast<std::uint32_t>(m_iTransmissionInterval);
  cfg->dwMaxInvokeTimeOut = static_cast<std::uint32_t>(m_iMaxInvokeTimeOut);
  cfg->dwEstablishCSTA = static_cast<std::uint32_t>(m_iEstablishCSTA);
  cfg->dwEstablishCSTATimeOut = static_cast<std::uint32_t>(m_iEstablishCSTATimeOut);
  cfg->dwEstablishCSTAMode = static_cast<std::uint32_t>(m_iEstablishCSTAMode);
  cfg->dwRCAByIndex = static_cast<std::uint32_t>(m_iRCAByIndex);
  cfg->dwCreateDispatchThreadTimeOut = static_cast<std::uint32_t>(m_iCreateDispatchThreadTimeOut);
  cfg->dwReleaseDispatchThreadTimeOut = static_cast<std::uint32_t>(m_iReleaseDispatchThreadTimeOut);
  cfg->dwCreateTimerThreadTimeOut = static_cast<std::uint32_t>(m_iCreateTimerThreadTimeOut);
  cfg->dwReleaseTimerThreadTimeOut = static_cast<std::uint32_t>(m_iReleaseTimerThreadTimeOut);
  cfg->dwAsn1QueueMaxInvokePercentage = static_cast<std::uint32_t>(m_iMaxInvokePercentage);
  cfg->dwAsn1QueueMaxEstablishPercentage = static_cast<std::uint32_t>(m_iMaxEstablishPercentage);
  cfg->dwAsn1QueueMaxGarbagePercentage = static_cast<std::uint32_t>(m_iMaxGarbagePercentage);
  cfg->dwAsn1QueueMaxQueryPercentage = static_cast<std::uint32_t>(m_iMaxQueryPercentage);
  cfg->dwInitialPhoneQueryTimeoutTickcountMulti =
      static_cast<std::uint32_t>(m_iInitialPhoneQueryTimeoutTickcountMulti);

  if (registryBacked_) {
    // One station and one link: registry station 1 and the PBX of the settings.
    WriteSnapshotText(cfg->szStationID[0], m_strStationID);
    WriteSnapshotText(cfg->szStationName[0], m_strStationName);
    cfg->dwNumStations = 1;
    cfg->dwNumNodes = 1;
    cfg->node_id[0].dwIPAddress = cfg->dwIPaddress00;
    cfg->node_id[0].dwIPPort = cfg->dwIPport00;
  }
}

}  // namespace korvane::provider
