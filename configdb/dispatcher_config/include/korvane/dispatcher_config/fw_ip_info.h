// FwIPEntry: one single-line client, a PC admitted by its address that may monitor only
// the one extension it owns (a [TSP1Line] row and the [Extension] row it links to).
#pragma once

#include <cstdint>
#include <string>

namespace korvane::configdb {

struct FwIPEntry {
  std::uint32_t dwAddress = 0;   // the client PC's address
  std::string sExtensionId;      // call number of the client's extension
  std::string sTxt;              // free text of the [TSP1Line] row
  bool bModified = false;        // changed since the last save
  bool bAdded = false;           // not stored yet
  std::int32_t cntTSP1Line = 0;  // key of the [TSP1Line] row

  friend bool operator==(const FwIPEntry&, const FwIPEntry&) = default;
};

}  // namespace korvane::configdb
