// The station list of the store: entry 0 the neutral line, the stations proper after it.
#include <climits>
#include <mutex>

#include "korvane/provider_config/xelt_reg.h"
#include "list_index.h"

namespace korvane::provider {

void CXeltReg::AddStationEntry(std::unique_ptr<CStation> entry) {
  if (!entry) return;
  std::lock_guard lock(m_csLock);
  m_arrStations.push_back(std::move(entry));
  // The neutral line is not counted: three entries give 2. The cast comes before the subtraction,
  // so an empty list gives -1 and not a wrapped unsigned number.
  m_nNumStations = static_cast<std::int32_t>(m_arrStations.size()) - 1;
}

int CXeltReg::GetStationIndex(const CStation* entry) const {
  std::lock_guard lock(m_csLock);
  return IndexOfEntry(m_arrStations, entry);
}

// The result is a list index, not a station number, and the search includes entry 0, so 0 is a
// valid match and only -1 means none.
int CXeltReg::FindStation(std::string_view deviceNumber) const {
  std::lock_guard lock(m_csLock);
  for (std::size_t i = 0; i < m_arrStations.size(); ++i) {
    if (m_arrStations[i]->m_strID == deviceNumber) return static_cast<int>(i);
  }
  return -1;
}

void CXeltReg::SetStationFlag(int index, std::uint32_t flag) {
  std::lock_guard lock(m_csLock);
  if (CStation* station = EntryAt(m_arrStations, index)) {
    station->m_dwFlag = flag;
    station->m_bChanged = 1;
  }
}

CStation* CXeltReg::SetStation(int index, std::string_view deviceNumber, std::string_view name,
                               std::uint32_t flag) {
  std::lock_guard lock(m_csLock);
  CStation* station = EntryAt(m_arrStations, index);
  // Index 0 never overwrites the neutral line: like an index with no entry, it leads to an
  // insertion. Any other index updates the entry in place.
  if (station == nullptr || index == 0) {
    auto created = std::make_unique<CStation>();
    created->m_bChanged = 1;
    station = InsertEntry(m_arrStations, index, std::move(created));
  } else if (station->m_dwFlag != flag || station->m_strID != deviceNumber ||
             station->m_strName != name) {
    station->m_bChanged = 1;
  }
  station->m_dwFlag = flag;
  station->m_strID = deviceNumber;
  station->m_strName = name;
  m_nNumStations = static_cast<std::int32_t>(m_arrStations.size()) - 1;
  // The pointer is to an entry the list owns, and the lock ends with this return.
  return station;
}

void CXeltReg::RemoveStation(int index) {
  std::lock_guard lock(m_csLock);
  // The entry goes to m_arrRemovedStations instead of being dropped, so the store still knows
  // which stations were removed.
  MoveEntry(m_arrStations, index, m_arrRemovedStations);
  m_nNumStations = static_cast<std::int32_t>(m_arrStations.size()) - 1;
}

void CXeltReg::RemoveAllStations() {
  std::lock_guard lock(m_csLock);
  // From the end down, so that no entry moves under the index.
  const std::size_t keep = !m_arrStations.empty() && m_arrStations[0]->IsNeutralLine() ? 1 : 0;
  // i is one past the entry to move, which keeps the unsigned counter from wrapping at zero. With
  // three entries and a neutral line, entries 2 and 1 are moved and 0 stays.
  for (std::size_t i = m_arrStations.size(); i > keep; --i) {
    MoveEntry(m_arrStations, static_cast<int>(i - 1), m_arrRemovedStations);
  }
  m_nNumStations = static_cast<std::int32_t>(m_arrStations.size()) - 1;
}

std::string CXeltReg::GetStationName(int index) const {
  std::lock_guard lock(m_csLock);
  const CStation* station = EntryAt(m_arrStations, index);
  return station != nullptr ? station->m_strName : std::string();
}

std::string CXeltReg::GetStationID(int index) const {
  std::lock_guard lock(m_csLock);
  const CStation* station = EntryAt(m_arrStations, index);
  return station != nullptr ? station->m_strID : std::string();
}

std::uint32_t CXeltReg::GetStationFlag(int index) const {
  std::lock_guard lock(m_csLock);
  const CStation* station = EntryAt(m_arrStations, index);
  return station != nullptr ? station->m_dwFlag : 0;
}

std::uint32_t CXeltReg::GetStationFlagByNumber(int number) const {
  // Numbers count the stations proper from 0, so number 0 is list entry 1. INT_MAX is refused
  // because adding 1 would overflow.
  if (number < 0 || number == INT_MAX) return 0;
  return GetStationFlag(number + 1);
}

void CXeltReg::SetStationFlagByNumber(int number, std::uint32_t flag) {
  if (number < 0 || number == INT_MAX) return;
  SetStationFlag(number + 1, flag);
}

}  // namespace korvane::provider
