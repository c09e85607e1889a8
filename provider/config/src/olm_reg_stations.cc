// The registry-backed store's stations: values "StationID%05d", "StationName%05d" and
// "StationFlag%05d" of registry station n (from 1).
#include <algorithm>
#include <mutex>
#include <string>

#include "korvane/provider/safe_format.h"
#include "korvane/provider_config/olm_reg.h"
#include "olm_reg_station_values.h"
#include "provider_key_values.h"

namespace korvane::provider {

// The word is copied into a std::string because "%s" needs a terminating zero, which a string_view
// does not promise. The number is padded to five digits, so "StationID" with 7 gives
// "StationID00007".
std::string StationValueName(std::string_view word, int n) {
  const std::string text(word);
  char name[kFormatBufferSize];
  wsprintf_PS(name, "%s%05d", text.c_str(), static_cast<std::int32_t>(n));
  return name;
}

bool WriteStationValues(const platform::RegKey& key, int n, std::string_view deviceNumber,
                        std::string_view name, std::uint32_t flag) {
  // Each result is kept first, and the flag write stands leftmost in the return, so a failed write
  // does not keep the others from being tried. After a false return, some of the three values may
  // still be new.
  const bool idWritten =
      SetTextValue(key, StationValueName("StationID", n), deviceNumber) == platform::ERROR_SUCCESS;
  const bool nameWritten =
      SetTextValue(key, StationValueName("StationName", n), name) == platform::ERROR_SUCCESS;
  return key.SetDword(StationValueName("StationFlag", n), flag) == platform::ERROR_SUCCESS &&
         idWritten && nameWritten;
}

namespace {

std::string StationText(const char* word, int n) {
  std::string text;
  // An invalid number, a key that does not open and a missing value all end as an empty text, the
  // same as a stored empty one.
  if (n < 1) return text;
  if (const auto key = OpenProviderKeyForStation()) {
    QueryTextValue(*key, StationValueName(word, n), &text);
  }
  return text;
}

}  // namespace

int COLMReg::FindStation(std::string_view deviceNumber) const {
  // The record holds no more stations, so no further number can name one.
  const int last = std::min<int>(m_nNumStations, static_cast<int>(kMaxStations));
  if (last < 1) return -1;
  const auto key = OpenProviderKeyForStation();
  if (!key) return -1;
  for (int n = 1; n <= last; ++n) {
    std::string text;
    // A station without a readable ID is passed over and does not end the search, so gaps left by
    // RemoveStation do no harm. With equal IDs the lowest number wins.
    if (QueryTextValue(*key, StationValueName("StationID", n), &text) && text == deviceNumber) {
      return n;
    }
  }
  return -1;
}

void COLMReg::SetStationFlag(int n, std::uint32_t flag) {
  if (n < 1) return;
  std::lock_guard lock(m_csLock);
  // The single station's flag is what WriteRegistry writes as station 1.
  if (n == 1) m_dwStationFlag = flag;
  if (const auto key = OpenProviderKeyForStation()) {
    key->SetDword(StationValueName("StationFlag", n), flag);
  }
}

CStation* COLMReg::SetStation(int n, std::string_view deviceNumber, std::string_view name,
                              std::uint32_t flag) {
  // The answer is null after a successful write too, as no CStation object stands behind a
  // registry station; null therefore says nothing about failure.
  if (n < 1) return nullptr;
  if (const auto key = OpenProviderKeyForStation()) {
    WriteStationValues(*key, n, deviceNumber, name, flag);
  }
  return nullptr;
}

void COLMReg::RemoveStation(int n) {
  if (n < 1) return;
  if (const auto key = OpenProviderKeyForStation()) {
    // Higher stations keep their numbers and m_nNumStations stays as it is, so removing 2 of 3
    // leaves 1 and 3 in place.
    for (const char* word : {"StationID", "StationName", "StationFlag"}) {
      key->DeleteValue(StationValueName(word, n));
    }
  }
}

std::string COLMReg::GetStationName(int n) const { return StationText("StationName", n); }

std::string COLMReg::GetStationID(int n) const { return StationText("StationID", n); }

std::uint32_t COLMReg::GetStationFlag(int n) const {
  std::uint32_t flag = 0;
  if (n < 1) return flag;
  if (const auto key = OpenProviderKeyForStation()) {
    QueryDwordValue(*key, StationValueName("StationFlag", n), &flag);
  }
  return flag;
}

}  // namespace korvane::provider
