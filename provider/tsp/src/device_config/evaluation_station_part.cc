// EvaluateChangedConfiguration_Station_Part: the stations of a new configuration against the
// provider's station slots. A station still configured keeps its slot and, when its name
// changed, tells its open devices; a station no longer configured is removed (the slot is
// freed once no device of it is open); a new station takes the lowest free slot and is
// offered to TAPI with the slot as temporary id.
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "korvane/platform/event_log.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/event_log.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider/switch_lookups.h"
#include "korvane/provider_config/snapshot_text.h"
#include "korvane/provider_tsp/changed_configuration_parts.h"
#include "korvane/provider_tsp/neutral_lines.h"
#include "korvane/provider_tsp/station_map.h"
#include "korvane/provider_tsp/thread_ids.h"

namespace korvane::provider {
namespace {

using tapi::DWORD;
using Hold = std::unique_lock<platform::RecursiveLock>;

constexpr std::uint16_t kCategoryNormalLine = 24;
constexpr DWORD kStationRemovedEvent = 4044;
constexpr DWORD kStationCreatedEvent = 4045;

// TAPI is told of removed and created devices without this function's hold of the lock; a
// caller holding it (the generic dialog data) keeps it.
template <typename Tell>
void WithOwnHoldReleased(Hold& hold, Tell tell) {
  hold.unlock();
  tell();
  hold.lock();
}

bool IsTapiDeviceId(DWORD id) {
  return id != kNoDevice && id != kDeviceOfferedAfterUiChange &&
         id != kDeviceOfferedByNeutralFactory;
}

bool IsNeutralLine(DWORD i) {
  return (Core().NeutralLineFlags[i] & (kFreeNeutralLine | kAssignedNeutralLine)) != 0;
}

// Removed by an earlier change while a device of it stayed open: TAPI knows it no more, and
// its slot only waits for the close. It is neither removed again nor matched, so the same
// number configured anew gets a device of its own.
bool RemovedWhileOpen(DWORD i) {
  return (Core().LineTable[i] && Core().LineTable[i]->bRemoved) ||
         (Core().PhoneTable[i] && Core().PhoneTable[i]->bRemoved);
}

// The number the configuration knows the station of slot i by: a virtual group's own number
// (the slot's number is its member), else the slot's number.
std::string ConfiguredNumber(DWORD i) {
  const std::string_view group = Core().StationGroupNumber[i].View();
  if (fn_xlt_GetMorvaIDForGroup(group) != -1) return std::string(group);
  return std::string(ReadSnapshotText(Core().XeltCfg.szStationID[i]));
}

std::string Text(const char (&field)[kStationIdSize]) {
  return std::string(ReadSnapshotText(field));
}
std::string Text(const char (&field)[kStationNameSize]) {
  return std::string(ReadSnapshotText(field));
}

DWORD StationCount(const XELT_CFG_t& cfg) {
  return std::min<DWORD>(cfg.dwNumStations, kMaxStations);
}

// The first position of each station number in the new record.
std::unordered_map<std::string_view, DWORD> PositionsOfNumbers(const XELT_CFG_t& cfg) {
  std::unordered_map<std::string_view, DWORD> positions;
  for (DWORD j = 0; j < StationCount(cfg); ++j) {
    positions.emplace(ReadSnapshotText(cfg.szStationID[j]), j);
  }
  return positions;
}

DWORD SlotInRecord(DWORD j, DWORD dwMode) { return dwMode == kChangeFromListener ? j : kNoStation; }

void Rename(DWORD i, DWORD j, const XELT_CFG_t& cfg) {
  const std::string_view newName = ReadSnapshotText(cfg.szStationName[j]);
  if (newName == ReadSnapshotText(Core().XeltCfg.szStationName[i])) return;
  const std::string oldName = Text(Core().XeltCfg.szStationName[i]);
  const std::string name(newName);
  DebugText(
      "\n\nXelt_3rd.TSP: EvaluateChangedConfiguration_Station_Part, iLine / iPhone = %08lxH "
      "(%ld), dwDeviceIDLine = %08lxH (%ld), dwDeviceIDPhone = %08lxH (%ld), old StationName = "
      "\"%s\", new StationName = \"%s\"\n\n",
      i, static_cast<int>(i), Core().LineDeviceID[i], static_cast<int>(Core().LineDeviceID[i]),
      Core().PhoneDeviceID[i], static_cast<int>(Core().PhoneDeviceID[i]), oldName.c_str(),
      name.c_str());
  WriteSnapshotText(Core().XeltCfg.szStationName[i], newName);
  if (PHONE_STRUCTURE* phone = Core().PhoneTable[i].get()) {
    phone->lpfnEventProc(phone->htPhone, tapi::PHONE_STATE, tapi::PHONESTATE_CAPSCHANGE, 0, 0);
  }
  if (LINE_STRUCTURE* line = Core().LineTable[i].get()) {
    line->lpfnEventProc(line->htLine, nullptr, tapi::LINE_LINEDEVSTATE,
                        tapi::LINEDEVSTATE_CAPSCHANGE, 0, 0);
  }
}

void Remove(DWORD i, Hold& hold) {
  const DWORD lineId = Core().LineDeviceID[i];
  const DWORD phoneId = Core().PhoneDeviceID[i];
  const std::string number = Text(Core().XeltCfg.szStationID[i]);
  const std::string name = Text(Core().XeltCfg.szStationName[i]);
  const std::string text = FormatText(
      "LINE_REMOVE / PHONE_REMOVE for iLine / iPhone = %08lxH (%ld), dwDeviceIDLine = %08lxH "
      "(%ld), dwDeviceIDPhone = %08lxH (%ld), StationID = \"%s\", StationName = \"%s\"",
      i, static_cast<int>(i), lineId, static_cast<int>(lineId), phoneId, static_cast<int>(phoneId),
      number.c_str(), name.c_str());
  DebugText("\n\nXelt_3rd.TSP: EvaluateChangedConfiguration_Station_Part, %s\n\n", text.c_str());
  WriteEventLogDword(platform::EVENTLOG_INFORMATION_TYPE, kCategoryNormalLine, kStationRemovedEvent,
                     text.c_str(), Core().StationSwitchID[i]);
  if (PHONE_STRUCTURE* phone = Core().PhoneTable[i].get()) {
    phone->bRemoved = 1;
    phone->lpfnEventProc(phone->htPhone, tapi::PHONE_STATE, tapi::PHONESTATE_REMOVED, 0, 0);
  }
  if (const tapi::PHONEEVENT remove = Core().lpfnPhoneCreateProc) {
    WithOwnHoldReleased(hold, [&] { remove(nullptr, tapi::PHONE_REMOVE, phoneId, 0, 0); });
  }
  if (LINE_STRUCTURE* line = Core().LineTable[i].get()) {
    line->bRemoved = 1;
    line->lpfnEventProc(line->htLine, nullptr, tapi::LINE_LINEDEVSTATE, tapi::LINEDEVSTATE_REMOVED,
                        0, 0);
  }
  if (const tapi::LINEEVENT remove = Core().lpfnLineCreateProc) {
    WithOwnHoldReleased(hold, [&] { remove(nullptr, nullptr, tapi::LINE_REMOVE, lineId, 0, 0); });
  }
  // A close while the lock was let go may have freed the slot already, and another station
  // may have taken it since.
  if (Core().LineDeviceID[i] == lineId && !Core().LineTable[i] && !Core().PhoneTable[i])
    EmptyStationSlot(i);
}

void EvaluateExistingStations(const XELT_CFG_t& cfg, DWORD dwMode, DWORD count, Hold& hold) {
  const auto positions = PositionsOfNumbers(cfg);
  for (DWORD i = 0; i < count; ++i) {
    if (!IsTapiDeviceId(Core().LineDeviceID[i]) || IsNeutralLine(i) || RemovedWhileOpen(i))
      continue;
    const auto found = positions.find(ConfiguredNumber(i));
    if (found == positions.end()) {
      Remove(i, hold);
      continue;
    }
    Core().StationSlot[i] = SlotInRecord(found->second, dwMode);
    Rename(i, found->second, cfg);
  }
}

void Place(DWORD k, DWORD j, const XELT_CFG_t& cfg, DWORD dwMode) {
  const std::string number = Text(cfg.szStationID[j]);
  const std::string name = Text(cfg.szStationName[j]);
  if (k >= Core().XeltCfg.dwNumStations) Core().XeltCfg.dwNumStations = k + 1;
  DebugText(
      "\n\nXelt_3rd.TSP: EvaluateChangedConfiguration_Station_Part, new: iLine / iPhone / "
      "TempDeviceId = %08lxH (%ld), StationID = \"%s\", StationName = \"%s\"\n\n",
      k, static_cast<int>(k), number.c_str(), name.c_str());
  WriteSnapshotText(Core().XeltCfg.szStationID[k], number);
  WriteSnapshotText(Core().XeltCfg.szStationName[k], name);
  Core().NeutralLineFlags[k] = 0;
  Core().StationGroupNumber[k].Clear();
  MapStationToSwitch(k);
  Core().StationSlot[k] = SlotInRecord(j, dwMode);
  Core().LineDeviceID[k] = kDeviceOfferedAfterUiChange;
  Core().PhoneDeviceID[k] = kDeviceOfferedAfterUiChange;
}

// The new stations into the lowest free slots; false when none was placed. Without a free
// slot a station is left out.
bool PlaceNewStations(const XELT_CFG_t& cfg, DWORD dwMode) {
  std::unordered_set<std::string> known;
  for (DWORD i = 0; i < Core().XeltCfg.dwNumStations; ++i) {
    if (Core().LineDeviceID[i] != kNoDevice && !IsNeutralLine(i) && !RemovedWhileOpen(i)) {
      known.insert(ConfiguredNumber(i));
    }
  }
  bool placed = false;
  DWORD k = 0;  // no slot is freed while the stations are placed
  for (DWORD j = 0; j < StationCount(cfg); ++j) {
    std::string number = Text(cfg.szStationID[j]);
    if (known.contains(number)) continue;
    while (k < kMaxStations && Core().LineDeviceID[k] != kNoDevice) ++k;
    if (k == kMaxStations) break;
    Place(k, j, cfg, dwMode);
    known.insert(std::move(number));
    placed = true;
  }
  return placed;
}

void OfferPlacedStations(Hold& hold) {
  for (DWORD i = 0; i < std::min<DWORD>(Core().XeltCfg.dwNumStations, kMaxStations); ++i) {
    if (Core().LineDeviceID[i] != kDeviceOfferedAfterUiChange) continue;
    const std::string number = Text(Core().XeltCfg.szStationID[i]);
    const std::string name = Text(Core().XeltCfg.szStationName[i]);
    DebugText(
        "\n\nXelt_3rd.TSP: EvaluateChangedConfiguration_Station_Part, GetCurrentThreadId() = "
        "%08lxH (%ld), LINE_CREATE / PHONE_CREATE, TempDeviceId = %08lxH (%ld), StationID = "
        "\"%s\", StationName = \"%s\"\n\n",
        CurrentThreadId(), static_cast<int>(CurrentThreadId()), i, static_cast<int>(i),
        number.c_str(), name.c_str());
    const std::string text = FormatText(
        "LINE_CREATE / PHONE_CREATE with TempDeviceId = %08lxH (%ld), StationID = \"%s\", "
        "StationName = \"%s\"",
        i, static_cast<int>(i), number.c_str(), name.c_str());
    WriteEventLogDword(platform::EVENTLOG_INFORMATION_TYPE, kCategoryNormalLine,
                       kStationCreatedEvent, text.c_str(), Core().StationSwitchID[i]);
    const auto provider = reinterpret_cast<tapi::DWORD_PTR>(Core().hProvider);
    const tapi::LINEEVENT createLine = Core().lpfnLineCreateProc;
    const tapi::PHONEEVENT createPhone = Core().lpfnPhoneCreateProc;
    WithOwnHoldReleased(hold, [&] {
      if (createLine != nullptr) createLine(nullptr, nullptr, tapi::LINE_CREATE, provider, i, 0);
      if (createPhone != nullptr) createPhone(nullptr, tapi::PHONE_CREATE, provider, i, 0);
    });
  }
}

}  // namespace

tapi::BOOL EvaluateChangedConfiguration_Station_Part(XELT_CFG_t* lpNewCfg, tapi::DWORD dwMode) {
  if (lpNewCfg == nullptr) return 0;
  const XELT_CFG_t& cfg = *lpNewCfg;
  Hold hold(Core().CRITICALSECTIONFORALLTSPIAPI);
  const DWORD count = std::max<DWORD>(std::min<DWORD>(Core().XeltCfg.dwNumStations, kMaxStations),
                                      StationCount(cfg));
  Core().XeltCfg.dwNumStations = count;
  EvaluateExistingStations(cfg, dwMode, count, hold);
  if (PlaceNewStations(cfg, dwMode)) OfferPlacedStations(hold);
  return 1;
}

}  // namespace korvane::provider
