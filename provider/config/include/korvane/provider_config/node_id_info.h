// One PBX node entry of the configuration store: the node's number, the address and port of
// its link partner (the node itself, or the dispatcher that reaches it) and the texts of its
// [Box] row, with the database keys of its rows.
#pragma once

#include <cstdint>
#include <string>

namespace korvane::provider {

class CNodeIDInfo {
 public:
  std::int32_t nVNodeID = 0;        // [Box].iVNode
  std::uint32_t m_dwIPAddress = 0;  // most significant byte = first dotted part
  std::int32_t m_iIPPort = 0;
  std::int32_t m_bChanged = 0;  // 1 after SetNode
  std::int32_t m_cntBox = 0;
  std::string m_strBoxName;
  std::string m_strCountryCode;
  std::string m_strLocalAreaCode;
  std::string m_strPBXNumber;
  std::int32_t m_bLCRFlag = 0;
  std::string m_strCurrencyType;
  std::int32_t m_cntQVR = -1;         // [QVR] row; -1 none
  std::int32_t m_cntTSPQVRLink = -1;  // [TSPQVRLink] row; -1 none
};

}  // namespace korvane::provider
