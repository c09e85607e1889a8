// One station entry of the configuration store: a device the provider shows as a TAPI line
// and phone, with the database keys of its rows. Entry 0 of the store's list is the neutral
// line (m_cntLink 0).
#pragma once

#include <cstdint>
#include <string>

namespace korvane::provider {

// Bit of m_dwFlag: the station's automatic ACD state is on.
inline constexpr std::uint32_t FLAG_ACD_AUTO = 4;

class CStation {
 public:
  virtual ~CStation() = default;

  std::uint32_t m_dwFlag = 0;  // [TSPLink].iFlag
  std::string m_strName;
  std::string m_strID;             // device number
  std::int32_t m_bChanged = 0;     // 1 after a change, 0 once saved
  std::int32_t m_cntBox = 0;       // [Box] row of the station's object
  std::int32_t m_cntObject = -1;   // [Extension], [Trunk], [ExtensionGroup] or [ACDGroup] row
  std::int32_t m_iType = 0;        // 0 extension, 1 trunk, 2 ACD group, 3 group
  std::int32_t m_cntLink = -1;     // [TSPLink].cntLink; 0 marks the neutral line
  std::int32_t m_cntTSPLink = -1;  // [TSPLink] row; -1 none yet

  bool IsNeutralLine() const { return m_cntLink == 0; }
};

}  // namespace korvane::provider
