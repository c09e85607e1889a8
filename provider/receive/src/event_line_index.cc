/*
 * Finds the station slot for a monitor cross reference through a hash map, with a scan of the line
 * table as fallback. Find looks under the event's switch and under the unknown switch, and Holds
 * checks each hit against the live line. Only when both fail does Scan walk the stations, and a
 * hit there makes Rebuild refill the map.
 */
#include "event_line_index.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/line_structure.h"
#include "korvane/provider/provider_values.h"

namespace korvane::provider {

using CSTA3V6::MonitorCrossRefID;

namespace {

// The one test behind both Lookup and Scan. The slot is checked against the present station count,
// because an indexed slot may lie beyond a reduced configuration. A line whose switch is unknown
// fits an event from any switch.
bool Holds(DWORD iLine, const MonitorCrossRefID& crossRefId, DWORD dwSwitchID) {
  if (iLine >= std::min<DWORD>(Core().XeltCfg.dwNumStations, kMaxStations)) return false;
  const LINE_STRUCTURE* line = Core().LineTable[iLine].get();
  if (line == nullptr) return false;
  const DWORD lineSwitch = SwitchOfStation(iLine);
  if (lineSwitch != dwSwitchID && lineSwitch != kNoSwitch) return false;
  const OctetField<8>& held = line->CrossRefID;
  return !held.empty() && held.size() == crossRefId.Length() &&
         std::memcmp(held.data(), crossRefId.Octets(), held.size()) == 0;
}

DWORD Scan(const MonitorCrossRefID& crossRefId, DWORD dwSwitchID) {
  const DWORD stations = std::min<DWORD>(Core().XeltCfg.dwNumStations, kMaxStations);
  for (DWORD i = 0; i < stations; ++i) {
    if (Holds(i, crossRefId, dwSwitchID)) return i;
  }
  return kNoStation;
}

}  // namespace

std::size_t EventLineIndex::KeyHash::operator()(const Key& key) const noexcept {
  return std::hash<std::uint64_t>{}(key.octets ^ (std::uint64_t{key.length} << 56) ^
                                    (std::uint64_t{key.dwSwitchID} * 0x9E3779B97F4A7C15ULL));
}

EventLineIndex::Key EventLineIndex::KeyOf(const unsigned char* octets, std::size_t length,
                                          DWORD dwSwitchID) {
  Key key{.length = static_cast<std::uint32_t>(length), .dwSwitchID = dwSwitchID};
  // Needs a length of at most 8: Find checks it, and Rebuild reads from an 8-octet field. Unused
  // octets stay zero, so 01 and 01 00 give the same word and differ only by the length in the key.
  std::memcpy(&key.octets, octets, length);
  return key;
}

DWORD EventLineIndex::Lookup(const MonitorCrossRefID& crossRefId, DWORD lineSwitch,
                             DWORD dwSwitchID) const {
  const auto known = lines_.find(KeyOf(crossRefId.Octets(), crossRefId.Length(), lineSwitch));
  if (known == lines_.end() || !Holds(known->second, crossRefId, dwSwitchID)) return kNoStation;
  return known->second;
}

void EventLineIndex::Rebuild() {
  lines_.clear();
  const DWORD stations = std::min<DWORD>(Core().XeltCfg.dwNumStations, kMaxStations);
  for (DWORD i = 0; i < stations; ++i) {
    const LINE_STRUCTURE* line = Core().LineTable[i].get();
    if (line == nullptr || line->CrossRefID.empty()) continue;
    // try_emplace keeps the first entry of a key, so with ascending slots the lowest one wins.
    lines_.try_emplace(KeyOf(line->CrossRefID.data(), line->CrossRefID.size(), SwitchOfStation(i)),
                       i);
  }
}

DWORD EventLineIndex::Find(const MonitorCrossRefID& crossRefId, DWORD dwSwitchID) {
  const std::size_t length = crossRefId.Length();
  if (length == 0 || length > sizeof(std::uint64_t)) return kNoStation;  // no line holds it
  // A line of the event's switch, or one whose switch is not known.
  const DWORD own = Lookup(crossRefId, dwSwitchID, dwSwitchID);
  // For an event without a known switch this would repeat the first look-up.
  const DWORD unknown =
      dwSwitchID == kNoSwitch ? kNoStation : Lookup(crossRefId, kNoSwitch, dwSwitchID);
  // Slots 12 and 5 give 5, the one Scan would meet first. With a single hit, min relies on
  // kNoStation being greater than any slot.
  if (own != kNoStation || unknown != kNoStation) return std::min(own, unknown);
  // The lines changed since the index was made (or the reference is no line's).
  const DWORD iLine = Scan(crossRefId, dwSwitchID);
  // A reference that no line holds costs a scan but leaves the index alone.
  if (iLine != kNoStation) Rebuild();
  return iLine;
}

}  // namespace korvane::provider
