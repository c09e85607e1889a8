/*
 * Works out which call treatments a device offers: internal music on hold, then entries from one
 * configured source. SourceOf picks that source from the system type, the configured range and the
 * line's flags, and both the counting and the listing function go through it, so they must be
 * changed together. The range helpers are also used when a treatment is turned back into the text
 * to play.
 */
#include "korvane/provider_tsp/call_treatments.h"

#include <cstring>
#include <limits>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config/config_client_state.h"
#include "korvane/provider_config/config_notification_client.h"
#include "korvane/provider_link/link_state.h"

namespace korvane::provider {
namespace {

constexpr tapi::DWORD kFirstSpecificId = 0x80000000;
constexpr std::uint64_t kRcaIndexCount = 16;

// Where the entries after music on hold come from; a device has exactly one source, and kNone
// leaves music alone.
enum class Source { kNone, kRange, kRcaIndex, kAnnouncements };

bool RangeGiven() { return TreatmentRangeGiven(); }
std::uint64_t Low() { return TreatmentRangeLow(); }
std::uint64_t High() {
  return RangeNumber(Core().XeltCfg.szMOH_RCA_High, sizeof Core().XeltCfg.szMOH_RCA_High);
}

std::uint64_t RangeCount() {
  const std::uint64_t low = Low();
  const std::uint64_t high = High();
  // A reversed range offers nothing. Both ends count, so 500 to 503 gives 4, and the full 64-bit
  // span stays at the maximum instead of wrapping to 0.
  if (high < low) return 0;
  const std::uint64_t span = high - low;
  return span == std::numeric_limits<std::uint64_t>::max() ? span : span + 1;
}

Source SourceOf(const LineDevice& device) {
  if (!IsMultiNodeSystem()) {
    return Core().XeltCfg.dwRCAByIndex == 0 || RangeGiven() ? Source::kRange : Source::kRcaIndex;
  }
  // The flag is looked up by station index, so extended lines must be kept out of this test; a
  // free neutral line offers music only.
  if (!device.extended && (Core().NeutralLineFlags[device.index] & kFreeNeutralLine))
    return Source::kNone;
  return RangeGiven() ? Source::kRange : Source::kAnnouncements;
}

std::int32_t NodeOfStation(const LineDevice& device) {
  const DWORD s = Core().StationSwitchID[device.index];
  return s < kMaxNodes ? Core().XeltCfg.node_id[s].nVNodeID : -1;
}

std::vector<ANNOUNCEMENT_RECORD> AnnouncementsOf(const LineDevice& device) {
  std::vector<ANNOUNCEMENT_RECORD> found;
  const std::int32_t node = NodeOfStation(device);
  const std::uint32_t count = ConfigClient().ConfigNotificationClient.GetNumAnnoucements();
  for (std::uint32_t k = 0; k < count; ++k) {
    ANNOUNCEMENT_RECORD record{};
    if (!ConfigClient().ConfigNotificationClient.GetAnnoucement(static_cast<int>(k), &record))
      continue;
    if (record.nVNodeID == node && record.szCallNumber[0] != '\0') found.push_back(record);
  }
  return found;
}

}  // namespace

bool TreatmentRangeGiven() {
  return Core().XeltCfg.szMOH_RCA_Low[0] != '\0' && Core().XeltCfg.szMOH_RCA_High[0] != '\0';
}

std::uint64_t TreatmentRangeLow() {
  return RangeNumber(Core().XeltCfg.szMOH_RCA_Low, sizeof Core().XeltCfg.szMOH_RCA_Low);
}

// Reads leading digits up to the first other character or the end of the array: "12a4" gives 12.
std::uint64_t RangeNumber(const char* text, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t n = 0; n < size && text[n] >= '0' && text[n] <= '9'; ++n) {
    const std::uint64_t digit = static_cast<std::uint64_t>(text[n] - '0');
    // Tested before multiplying, so the value never wraps: 1844674407370955161 followed by 5 just
    // fits, followed by 6 it returns the maximum.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
      return std::numeric_limits<std::uint64_t>::max();
    }
    value = value * 10 + digit;
  }
  return value;
}

// Gives the length of the CallTreatments list, music included, without building it.
std::uint64_t CallTreatmentCount(const LineDevice& device) {
  std::uint64_t specific = 0;
  switch (SourceOf(device)) {
    case Source::kNone:
      break;
    case Source::kRange:
      specific = RangeCount();
      break;
    case Source::kRcaIndex:
      specific = kRcaIndexCount;
      break;
    case Source::kAnnouncements:
      specific = AnnouncementsOf(device).size();
      break;
  }
  return specific == std::numeric_limits<std::uint64_t>::max() ? specific : specific + 1;
}

// Music has to stay the first entry, because AnnouncementCount takes one off for it.
std::vector<CallTreatment> CallTreatments(const LineDevice& device) {
  std::vector<CallTreatment> treatments{{tapi::LINECALLTREATMENT_MUSIC, "int. MOH"}};
  switch (SourceOf(device)) {
    case Source::kNone:
      break;
    case Source::kRange: {
      const std::uint64_t low = Low();
      const std::uint64_t count = RangeCount();
      for (std::uint64_t k = 0; k < count; ++k) {
        treatments.push_back(
            {static_cast<tapi::DWORD>(kFirstSpecificId + k), std::to_string(low + k)});
      }
      break;
    }
    case Source::kRcaIndex:
      for (std::uint64_t k = 1; k <= kRcaIndexCount; ++k) {
        treatments.push_back(
            {static_cast<tapi::DWORD>(kFirstSpecificId + k - 1), "RcaIdx" + std::to_string(k)});
      }
      break;
    case Source::kAnnouncements:
      for (const ANNOUNCEMENT_RECORD& record : AnnouncementsOf(device)) {
        // Index 1 becomes 0x80000000; AnnouncementText relies on this same mapping to find the
        // record again.
        treatments.push_back(
            {static_cast<tapi::DWORD>(record.iIndex) + 0x7FFFFFFF,
             std::string(record.szCallNumber,
                         ::strnlen(record.szCallNumber, sizeof record.szCallNumber))});
      }
      break;
  }
  return treatments;
}

}  // namespace korvane::provider
