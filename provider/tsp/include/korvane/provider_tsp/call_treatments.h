// The call treatments of a station address (LINEADDRESSCAPS dwCallTreatmentList): entry 0
// is music on hold ("int. MOH"), then n device-specific treatments; each entry's name is 26
// bytes of single-byte text after the entries. n comes from the configuration's range texts
// (read as 64-bit numbers: a range can be huge), the RCA index names or, for the multi-node
// types without a range, the announcements of the station's node.
//
// Only the count is computed for any n; the entries are built only when the list fits the
// caller's buffer, so a huge range neither overflows nor loops. Under the provider lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korvane/provider_tsp/neutral_lines.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

inline constexpr std::uint64_t kTreatmentEntrySize = 12;
inline constexpr std::uint64_t kTreatmentNameSize = 26;

struct CallTreatment {
  tapi::DWORD id;
  std::string name;
};

// n + 1, the number of entries including music on hold.
std::uint64_t CallTreatmentCount(const LineDevice& device);
// The entries, only for a count the caller checked.
std::vector<CallTreatment> CallTreatments(const LineDevice& device);
// Both range texts (szMOH_RCA_Low, szMOH_RCA_High) are given; the low one as a number.
bool TreatmentRangeGiven();
std::uint64_t TreatmentRangeLow();

// A range text as a decimal number: its leading digits (an empty text is 0), saturated.
std::uint64_t RangeNumber(const char* text, std::size_t size);

}  // namespace korvane::provider
