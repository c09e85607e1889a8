// COLMReg: the configuration store kept in the provider's registry key
// (HKEY_LOCAL_MACHINE\Software\Korvane\Xelt_3rd) instead of the database. It serves exactly
// one station and one PBX link: the snapshot carries the single station (m_strStationID,
// m_strStationName, m_dwStationFlag, read from registry station 1) and one node record with
// the address and port of the settings. The in-memory lists stay empty.
//
// Values: each setting under the registry name xelt_reg.h gives beside its member ("PassWord"
// as REG_BINARY bytes, "PassWordLength" its length, "Asnel2.LIB" and "Asnel3.LIB" read
// only); station n (from 1) as "StationID%05d" (REG_SZ), "StationName%05d" (REG_SZ) and
// "StationFlag%05d" (REG_DWORD). A value is taken only with its type (4-byte REG_DWORD, REG_SZ,
// REG_BINARY "PassWord"); anything else keeps the member. Texts are written without a terminating
// zero and read up to 260 characters. The registry files are owner-only; the passwords are never
// traced.
//
// The station operations address registry station n directly (not the lists) and open the
// key for themselves: created or opened for writing, else opened for reading; nothing
// happens when neither works, and station numbers below 1 are refused.
//
// Thread rules: as CXeltReg; the registry itself is safe from any thread and process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "korvane/provider_config/xelt_reg.h"

namespace korvane::provider {

class COLMReg : public CXeltReg {
 public:
  // The base defaults, then system type 2, SystemUI 3 and the trunk range 801 .. 816.
  COLMReg();

  // Reads the settings and registry station 1; false (m_bReadFailed 1) when the key does
  // not exist.
  bool ReadRegistry();
  // Writes the settings and registry station 1, then NotifyProvider; false
  // (m_bWriteFailed 1) when the key could not be created or a value not written, and then
  // the provider is not notified.
  bool WriteRegistry();

  // CXeltReg, over the registry.
  bool Load() override;
  bool Save(int bCloseDatabase) override;
  // The first n of 1 .. m_nNumStations (at most 5000) whose device number is this one, or -1.
  int FindStation(std::string_view deviceNumber) const override;
  // Writes the flag of n; for station 1 also m_dwStationFlag, which the next WriteRegistry
  // writes.
  void SetStationFlag(int n, std::uint32_t flag) override;
  // Writes the three values of n; returns no entry.
  CStation* SetStation(int n, std::string_view deviceNumber, std::string_view name,
                       std::uint32_t flag) override;
  // Deletes the three values of n; "NumStations" stays.
  void RemoveStation(int n) override;
  std::string GetStationName(int n) const override;
  std::string GetStationID(int n) const override;
  std::uint32_t GetStationFlag(int n) const override;
  ~COLMReg() override;

  std::int32_t m_bReadFailed = 0;   // the last ReadRegistry found no key
  std::int32_t m_bWriteFailed = 0;  // the last WriteRegistry failed
};

}  // namespace korvane::provider
