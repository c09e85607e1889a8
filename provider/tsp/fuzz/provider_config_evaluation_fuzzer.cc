// A changed configuration from outside applied to a running provider: every input becomes a
// configuration record, which must pass the well-formedness check before the evaluation
// applies it, against the same prepared provider each time (node type 3 with two nodes, 40
// stations, open lines and phones, a station removed while its line is open, free slots and
// the free neutral line) with recording create procedures.
//   An input of the record's size (279,772 bytes) is the record as it comes. A shorter one
//   patches the prepared record: its first four bytes (little-endian, modulo the size) are
//   where the rest is written, so mutations reach every field. The lowest bit of the
//   record's first reserved byte (which the provider ignores) picks the mode, UI or listener.
// Whatever the record, the provider's copy must stay well-formed, a created device must be
// one the evaluation placed, and no slot with an open device may be freed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config/snapshot_check.h"
#include "korvane/provider_tsp/changed_configuration.h"
#include "korvane/provider_tsp/changed_configuration_parts.h"
#include "korvane/provider_tsp/provider_lifecycle.h"
#include "korvane/provider_tsp/provider_store.h"
#include "korvane/tapi/tspi.h"

namespace korvane::provider {
namespace {

using tapi::DWORD;

constexpr DWORD kStations = 40;
const auto kProviderHandle = reinterpret_cast<tapi::HPROVIDER>(0x5A);

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

void LineCreateProc(tapi::HTAPILINE, tapi::HTAPICALL, DWORD message, tapi::DWORD_PTR param1,
                    tapi::DWORD_PTR param2, tapi::DWORD_PTR) {
  if (message != tapi::LINE_CREATE) return;
  Require(param1 == reinterpret_cast<tapi::DWORD_PTR>(kProviderHandle));
  Require(param2 < kMaxStations && Core().LineDeviceID[param2] == kDeviceOfferedAfterUiChange);
}
void PhoneCreateProc(tapi::HTAPIPHONE, DWORD message, tapi::DWORD_PTR param1,
                     tapi::DWORD_PTR param2, tapi::DWORD_PTR) {
  if (message != tapi::PHONE_CREATE) return;
  Require(param1 == reinterpret_cast<tapi::DWORD_PTR>(kProviderHandle));
  Require(param2 < kMaxStations && Core().PhoneDeviceID[param2] == kDeviceOfferedAfterUiChange);
}
void DeviceEvent(tapi::HTAPILINE, tapi::HTAPICALL, DWORD, tapi::DWORD_PTR, tapi::DWORD_PTR,
                 tapi::DWORD_PTR) {}
void PhoneEvent(tapi::HTAPIPHONE, DWORD, tapi::DWORD_PTR, tapi::DWORD_PTR, tapi::DWORD_PTR) {}
void Completion(DWORD, tapi::LONG) {}

// The provider's state after its start, restored before every input.
struct Prepared {
  std::unique_ptr<XELT_CFG_t> cfg = std::make_unique<XELT_CFG_t>();
  // The record the store would give for the same configuration: the 40 stations.
  std::unique_ptr<XELT_CFG_t> record = std::make_unique<XELT_CFG_t>();
  PerStation<DWORD> lineIds, phoneIds, switches, slots, flags;
};

// The open records stay from one input to the next (the evaluation opens and closes none);
// only their removed marks are put back.
void OpenLine(DWORD i, bool removed) {
  if (!Core().LineTable[i]) {
    Core().LineTable[i] = std::make_unique<LINE_STRUCTURE>();
    InitLineStructure(*Core().LineTable[i], i);
    Core().LineTable[i]->lpfnEventProc = &DeviceEvent;
  }
  Core().LineTable[i]->bRemoved = removed ? 1 : 0;
}

void OpenPhone(DWORD i) {
  if (!Core().PhoneTable[i]) {
    Core().PhoneTable[i] = std::make_unique<PHONE_STRUCTURE>();
    InitPhoneStructure(*Core().PhoneTable[i]);
    Core().PhoneTable[i]->lpfnEventProc = &PhoneEvent;
  }
  Core().PhoneTable[i]->bRemoved = 0;
}

const Prepared& Start() {
  static const Prepared prepared = [] {
    Core().XeltCfg.dwTrace = 0;
    Core().XeltCfg.dwSystem = 3;
    Core().XeltCfg.dwPort = 9;
    Core().XeltCfg.dwNumNodes = 2;
    Core().XeltCfg.node_id[0].nVNodeID = 1;
    Core().XeltCfg.node_id[1].nVNodeID = 2;
    Core().XeltCfg.dwNumStations = kStations;
    for (DWORD i = 0; i < kStations; ++i) {
      std::snprintf(Core().XeltCfg.szStationID[i], kStationIdSize, "%u", 100 + i);
      std::snprintf(Core().XeltCfg.szStationName[i], kStationNameSize, "Station %u", i);
    }
    std::strcpy(Core().XeltCfg.szMOH_RCA_Low, "70");
    std::strcpy(Core().XeltCfg.szMOH_RCA_High, "79");
    Core().XeltCfg.dwGarbage = 30;
    Core().XeltCfg.dwMaxInvokeTimeOut = 10;
    Prepared p;
    std::memcpy(p.record.get(), &Core().XeltCfg, sizeof Core().XeltCfg);
    Core().lpfnLineCreateProc = &DeviceEvent;
    Core().lpfnPhoneCreateProc = &PhoneEvent;
    InstallProviderStore();  // as the module's load does
    Require(TSPI_providerInit(0x20002, 1, 0, 0, kStations, kStations, &Completion, nullptr) == 0);
    Core().hProvider = kProviderHandle;
    Core().lpfnLineCreateProc = &LineCreateProc;
    Core().lpfnPhoneCreateProc = &PhoneCreateProc;
    std::memcpy(p.cfg.get(), &Core().XeltCfg, sizeof Core().XeltCfg);
    p.lineIds = Core().LineDeviceID;
    p.phoneIds = Core().PhoneDeviceID;
    p.switches = Core().StationSwitchID;
    p.slots = Core().StationSlot;
    p.flags = Core().NeutralLineFlags;
    // Free slots between the stations, as if their stations had been removed.
    for (DWORD i : {5u, 17u}) {
      p.lineIds[i] = p.phoneIds[i] = kNoDevice;
      p.slots[i] = kNoStation;
      p.switches[i] = kNoSwitch;
      std::memset(p.cfg->szStationID[i], 0, kStationIdSize);
      std::memset(p.cfg->szStationName[i], 0, kStationNameSize);
    }
    p.flags[8] = kAssignedNeutralLine;
    return p;
  }();
  return prepared;
}

void Restore(const Prepared& p) {
  std::memcpy(&Core().XeltCfg, p.cfg.get(), sizeof Core().XeltCfg);
  Core().LineDeviceID = p.lineIds;
  Core().PhoneDeviceID = p.phoneIds;
  Core().StationSwitchID = p.switches;
  Core().StationSlot = p.slots;
  Core().NeutralLineFlags = p.flags;
  for (auto& number : Core().StationGroupNumber) number.Clear();
  OpenLine(1, false);
  OpenPhone(1);
  OpenLine(2, false);
  OpenPhone(3);
  OpenLine(4, true);  // removed by an earlier change, waiting for its close
  OpenLine(8, false);
}

// The input as a record, in one buffer for all inputs.
XELT_CFG_t& RecordOf(const std::uint8_t* data, std::size_t size, const Prepared& p) {
  static const auto buffer = std::make_unique<XELT_CFG_t>();
  auto* bytes = reinterpret_cast<std::uint8_t*>(buffer.get());
  if (size >= kXeltCfgSize) {
    std::memcpy(bytes, data, kXeltCfgSize);
    return *buffer;
  }
  std::memcpy(bytes, p.record.get(), kXeltCfgSize);
  if (size < 4) return *buffer;
  std::uint32_t offset = 0;
  std::memcpy(&offset, data, 4);
  offset %= kXeltCfgSize;
  std::memcpy(bytes + offset, data + 4, std::min(size - 4, kXeltCfgSize - offset));
  return *buffer;
}

bool SlotHasOpenDevice(DWORD i) {
  return Core().LineTable[i] != nullptr || Core().PhoneTable[i] != nullptr;
}

}  // namespace
}  // namespace korvane::provider

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::provider;
  const Prepared& prepared = Start();
  Restore(prepared);
  XELT_CFG_t& record = RecordOf(data, size, prepared);
  const bool wellFormed = IsSnapshotWellFormed(&record, sizeof record);
  const DWORD mode =
      (record.byReserved[0] & 1) != 0 ? kChangeFromUserInterface : kChangeFromListener;
  const korvane::tapi::BOOL applied = EvaluateChangedConfiguration(&record, mode);
  Require(applied == (wellFormed ? 1 : 0));
  if (!wellFormed) {
    Require(std::memcmp(&Core().XeltCfg, prepared.cfg.get(), sizeof Core().XeltCfg) == 0);
    return 0;
  }
  Require(IsSnapshotWellFormed(&Core().XeltCfg, sizeof Core().XeltCfg));
  for (DWORD i = 0; i < kMaxStations; ++i) {
    if (SlotHasOpenDevice(i)) Require(Core().LineDeviceID[i] != kNoDevice);
    if (Core().LineDeviceID[i] == kDeviceOfferedAfterUiChange)
      Require(i < Core().XeltCfg.dwNumStations);
  }
  return 0;
}
