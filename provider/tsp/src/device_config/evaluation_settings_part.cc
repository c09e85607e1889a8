// EvaluateChangedConfiguration_NonStation_Part: the settings a running provider takes over
// from a new configuration (timings, the trace library switch, the number ranges); every
// other setting waits for the next start. A setting is traced and taken only when it differs.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>

#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config/config_limits.h"
#include "korvane/provider_config/snapshot_text.h"
#include "korvane/provider_tsp/changed_configuration_parts.h"

namespace korvane::provider {
namespace {

using tapi::DWORD;

constexpr DWORD kMinGarbage = 10;  // seconds; 0 switches the consistency check off

std::string ChangedTrace(std::string_view what) {
  return "\n\nXelt_3rd.TSP: EvaluateChangedConfiguration_NonStation_Part, Config CHANGED, " +
         std::string(what) + "\n\n";
}

DWORD Direct(DWORD value) { return value; }

DWORD GarbageInterval(DWORD value) {
  return value != 0 && value < kMinGarbage ? kMinGarbage : value;
}

DWORD InvokeTimeOut(DWORD value) { return std::max(value, kMinInvokeTimeOut); }

// At least one round of establishment with the time-out just taken over, per node for the
// multi-node types; computed in 64 bits, saturated.
DWORD EstablishPeriod(DWORD value) {
  const std::uint64_t perSwitch =
      std::max(Core().XeltCfg.dwEstablishCSTATimeOut, kMinEstablishPerNode);
  const bool multiNode = Core().XeltCfg.dwSystem == 3 || Core().XeltCfg.dwSystem == 5;
  const std::uint64_t round = multiNode ? perSwitch * Core().XeltCfg.dwNumNodes : perSwitch;
  return static_cast<DWORD>(std::min<std::uint64_t>(std::max<std::uint64_t>(value, round),
                                                    std::numeric_limits<DWORD>::max()));
}

struct Setting {
  DWORD XELT_CFG_t::*field;
  DWORD (*taken)(DWORD);  // the value taken for a changed one
  const char* trace;      // old and new value, as int
};

// In this order: the establishment period needs the time-out taken before it.
constexpr Setting kSettings[] = {
    {&XELT_CFG_t::dwCheckTimeOut, &Direct,
     "Heart-Beat: old dwCheckTimeOut = %ld sec., new dwCheckTimeOut = %ld sec."},
    {&XELT_CFG_t::dwGarbage, &GarbageInterval,
     "Consistency-Check: old dwGarbage = %ld sec., new dwGarbage = %ld sec."},
    {&XELT_CFG_t::dwSkivlo, &Direct, "CSTA-Trace: old dwSkivlo = %d, new dwSkivlo = %ld"},
    {&XELT_CFG_t::dwEstablishCSTAMode, &Direct,
     "Establish-CSTA: old dwEstablishCSTAMode = %ld, new dwEstablishCSTAMode = %ld"},
    {&XELT_CFG_t::dwEstablishCSTATimeOut, &Direct,
     "Establish-CSTA: old dwEstablishCSTATimeOut = %ld sec., new dwEstablishCSTATimeOut = %ld "
     "sec."},
    {&XELT_CFG_t::dwEstablishCSTA, &EstablishPeriod,
     "Establish-CSTA: old dwEstablishCSTA = %ld sec., new dwEstablishCSTA = %ld sec."},
    {&XELT_CFG_t::dwMaxInvokeTimeOut, &InvokeTimeOut,
     "Invoke-TimeOut: old dwMaxInvokeTimeOut = %ld sec., new dwMaxInvokeTimeOut = %ld sec."},
};

void TakeSetting(const Setting& setting, const XELT_CFG_t& cfg) {
  DWORD& current = Core().XeltCfg.*setting.field;
  const DWORD offered = cfg.*setting.field;
  if (offered == current) return;
  const DWORD taken = setting.taken(offered);
  DebugText(ChangedTrace(setting.trace).c_str(), static_cast<int>(current),
            static_cast<int>(taken));
  current = taken;
}

struct Range {
  char (XELT_CFG_t::*low)[kStationIdSize];
  char (XELT_CFG_t::*high)[kStationIdSize];
  const char* name;  // of the trace
  const char* lowName;
  const char* highName;
};

constexpr Range kTrunkRange = {&XELT_CFG_t::szTrunkLow, &XELT_CFG_t::szTrunkHigh, "Trunk-Range",
                               "szTrunkLow", "szTrunkHigh"};
constexpr Range kMohRcaRange = {&XELT_CFG_t::szMOH_RCA_Low, &XELT_CFG_t::szMOH_RCA_High,
                                "MOH-RCA-Range", "szMOH_RCA_Low", "szMOH_RCA_High"};

// True when the range changed and was taken over.
bool TakeRange(const Range& range, const XELT_CFG_t& cfg) {
  const std::string_view newLow = ReadSnapshotText(cfg.*range.low);
  const std::string_view newHigh = ReadSnapshotText(cfg.*range.high);
  const std::string oldLow(ReadSnapshotText(Core().XeltCfg.*range.low));
  const std::string oldHigh(ReadSnapshotText(Core().XeltCfg.*range.high));
  if (newLow == oldLow && newHigh == oldHigh) return false;
  const std::string trace = ChangedTrace(
      std::string(range.name) + ": old " + range.lowName + " = \"%s\", new " + range.lowName +
      " = \"%s\", old " + range.highName + " = \"%s\", new " + range.highName + " = \"%s\"");
  DebugText(trace.c_str(), oldLow.c_str(), std::string(newLow).c_str(), oldHigh.c_str(),
            std::string(newHigh).c_str());
  WriteSnapshotText(Core().XeltCfg.*range.low, newLow);
  WriteSnapshotText(Core().XeltCfg.*range.high, newHigh);
  return true;
}

// The call treatments in the address capabilities come from this range.
void TellOpenLinesAddressCapsChanged() {
  for (DWORD i = 0; i < std::min<DWORD>(Core().XeltCfg.dwNumStations, kMaxStations); ++i) {
    if (LINE_STRUCTURE* line = Core().LineTable[i].get()) {
      line->lpfnEventProc(line->htLine, nullptr, tapi::LINE_ADDRESSSTATE, 0,
                          tapi::LINEADDRESSSTATE_CAPSCHANGE, 0);
    }
  }
}

}  // namespace

tapi::BOOL EvaluateChangedConfiguration_NonStation_Part(XELT_CFG_t* lpNewCfg) {
  if (lpNewCfg == nullptr) return 0;
  const std::lock_guard lock(Core().CRITICALSECTIONFORALLTSPIAPI);
  for (const Setting& setting : kSettings) TakeSetting(setting, *lpNewCfg);
  TakeRange(kTrunkRange, *lpNewCfg);
  if (TakeRange(kMohRcaRange, *lpNewCfg)) TellOpenLinesAddressCapsChanged();
  return 1;
}

}  // namespace korvane::provider
