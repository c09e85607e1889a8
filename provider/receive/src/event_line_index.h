// Where an event finds its line: the lines by the monitor cross reference they hold and the
// switch the event came from, so that a report does not scan every station.
//
// The index holds every monitored line by its cross reference and its own switch, and checks
// the line it names again on every look-up (the line is there, its switch fits, it holds the
// reference): a line that was removed, re-created, re-monitored or moved to another switch by
// a changed configuration is never returned by mistake. A reference the index does not name
// is looked for over the stations as before; when a line holds it, the lines changed, and the
// index is made anew from all of them in the same pass order. So nothing outside has to keep
// it up to date. Provider lock held.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "korvane/codec.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

class EventLineIndex {
 public:
  // The station slot of the line monitored with `crossRefId` on the switch; kNoStation when
  // none. Of two lines holding the same reference, the lower slot as the index was made.
  tapi::DWORD Find(const CSTA3V6::MonitorCrossRefID& crossRefId, tapi::DWORD dwSwitchID);

 private:
  struct Key {
    std::uint64_t octets = 0;
    std::uint32_t length = 0;
    tapi::DWORD dwSwitchID = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
  };

  static Key KeyOf(const unsigned char* octets, std::size_t length, tapi::DWORD dwSwitchID);
  // The indexed line of the reference whose own switch is `lineSwitch`, if it still holds the
  // reference for the event's switch; else kNoStation.
  tapi::DWORD Lookup(const CSTA3V6::MonitorCrossRefID& crossRefId, tapi::DWORD lineSwitch,
                     tapi::DWORD dwSwitchID) const;
  void Rebuild();

  std::unordered_map<Key, tapi::DWORD, KeyHash> lines_;
};

}  // namespace korvane::provider
