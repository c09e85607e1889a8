// Arbitrary bytes as a configuration record from outside: the check, the bounded readers of
// every text and the provider's derivations must hold whatever the bytes are. The input is
// checked as it comes and, repeated to the record's size, as a whole record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "korvane/provider_config/config_limits.h"
#include "korvane/provider_config/snapshot_check.h"
#include "korvane/provider_config/snapshot_text.h"

namespace korvane::provider {
namespace {

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

// Every text read stays inside its field; a well-formed record's texts in use end within it.
template <std::size_t N>
void ReadText(const char (&field)[N], bool inUse, bool wellFormed) {
  const std::string_view text = ReadSnapshotText(field);
  Require(text.size() <= N);
  if (inUse && wellFormed) Require(text.size() < N);
}

void ReadRecord(const XELT_CFG_t& cfg, bool wellFormed) {
  for (const auto* field :
       {&cfg.szTrunkLow, &cfg.szTrunkHigh, &cfg.szMOH_RCA_Low, &cfg.szMOH_RCA_High}) {
    ReadText(*field, true, wellFormed);
  }
  ReadText(cfg.szUSBSaddr, true, wellFormed);
  ReadText(cfg.szPassWord, true, wellFormed);
  ReadText(cfg.szCAPIDLL, true, wellFormed);
  ReadText(cfg.szAMHOSTpassword, true, wellFormed);
  ReadText(cfg.szCSTAUser, true, wellFormed);
  Require(ReadSnapshotPassword(cfg).size() <= sizeof cfg.szPassWord);
  // The stations in use, and the one after them where the count leaves room.
  const std::size_t stations = std::min(std::size_t{cfg.dwNumStations} + 1, kMaxStations);
  for (std::size_t i = 0; i < stations; ++i) {
    ReadText(cfg.szStationID[i], i < cfg.dwNumStations, wellFormed);
    ReadText(cfg.szStationName[i], i < cfg.dwNumStations, wellFormed);
  }
  for (std::size_t i = 0; i < kMaxNodes; ++i) {
    const XELT_NODE_t& node = cfg.node_id[i];
    const bool inUse = i < cfg.dwNumNodes;
    ReadText(node.szBoxName, inUse, wellFormed);
    ReadText(node.szCountryCode, inUse, wellFormed);
    ReadText(node.szLocalAreaCode, inUse, wellFormed);
    ReadText(node.szPBXNumber, inUse, wellFormed);
    ReadText(node.szCurrencyType, inUse, wellFormed);
  }
}

void Derive(XELT_CFG_t& cfg) {
  const tapi::DWORD transport = TransportTypeOf(cfg.dwPort);
  Require(transport >= 1 && transport <= 3);
  Require(Phase3CstaOf(cfg.dwSystem) == 0 || Phase3CstaOf(cfg.dwSystem) == 1);
  const tapi::DWORD period = cfg.dwEstablishCSTA;
  ApplyProviderLimits(cfg);
  for (const tapi::DWORD timeOut :
       {cfg.dwCreateDispatchThreadTimeOut, cfg.dwReleaseDispatchThreadTimeOut,
        cfg.dwCreateTimerThreadTimeOut, cfg.dwReleaseTimerThreadTimeOut}) {
    Require(timeOut >= kMinThreadTimeOut && timeOut <= kMaxThreadTimeOut);
  }
  Require(cfg.dwMaxInvokeTimeOut >= kMinInvokeTimeOut);
  Require(cfg.dwEstablishCSTA >= period);
}

XELT_CFG_t record;

}  // namespace
}  // namespace korvane::provider

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::provider;
  const bool asGiven = IsSnapshotWellFormed(data, size);
  korvane::provider::Require(!asGiven || size == kXeltCfgSize);
  if (size == 0) return 0;
  auto* bytes = reinterpret_cast<unsigned char*>(&record);
  for (std::size_t at = 0; at < sizeof record; at += size) {
    std::memcpy(bytes + at, data, std::min(size, sizeof record - at));
  }
  const bool wellFormed = IsSnapshotWellFormed(&record, sizeof record);
  ReadRecord(record, wellFormed);
  Derive(record);
  return 0;
}
