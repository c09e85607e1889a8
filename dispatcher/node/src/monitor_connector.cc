// Filter masks of the shared monitors: bit strings to masks and back, the event test and
// the combined filter a node's monitor runs with.
#include "korvane/dispatcher/monitor_connector.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "korvane/codec.h"

namespace korvane::dispatcher {

namespace {

using namespace CSTA3V6;

enum Family : std::size_t {
  kCallControl,
  kCallAssociated,
  kMediaAttachment,
  kPhysicalDeviceFeature,
  kLogicalDeviceFeature,
  kMaintenance,
  kVoiceUnit,
  kPrivate
};

constexpr std::uint32_t kAllFiltered = 0xFFFFFFFF;

// The mask position of named bit k: bit 7 - k % 8 of byte k / 8.
constexpr std::uint32_t BitOf(std::size_t k) {
  return std::uint32_t{1} << (k / 8 * 8 + (7 - k % 8));
}

constexpr std::uint32_t UsedPositions(std::size_t bitCount) {
  std::uint32_t used = 0;
  for (std::size_t k = 0; k < bitCount; ++k) used |= BitOf(k);
  return used;
}

constexpr std::array<std::uint32_t, kMonitorFilterFamilies> kUnused = [] {
  std::array<std::uint32_t, kMonitorFilterFamilies> unused{};
  for (std::size_t f = 0; f < kMonitorFilterFamilies; ++f) {
    unused[f] = ~UsedPositions(kMonitorFilterBits[f]);
  }
  return unused;
}();

// The filter bit of each event alternative, by the family's choiceId; the bit has the
// alternative's name but for digitsGenerated, telephonyTonesGenerated (the detected bits)
// and deviceCapsChanged (deviceCapabilityChanged).
constexpr std::size_t kCallControlBits[] = {15, 0,  1, 2,  3, 14, 4,  5,  6,
                                            7,  16, 8, 17, 9, 10, 11, 12, 13};
constexpr std::size_t kCallAssociatedBits[] = {0, 1, 2, 3, 4};
constexpr std::size_t kMediaAttachmentBits[] = {0, 1};
constexpr std::size_t kPhysicalDeviceFeatureBits[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr std::size_t kLogicalDeviceFeatureBits[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
constexpr std::size_t kMaintenanceBits[] = {0, 2, 1};
constexpr std::size_t kVoiceUnitBits[] = {1, 3, 5, 0, 2, 4, 6};
constexpr std::size_t kPrivateBits[] = {0};

// By family, in the order of the Family enumeration.
constexpr std::array<std::span<const std::size_t>, kMonitorFilterFamilies> kFamilyBits = {
    kCallControlBits,
    kCallAssociatedBits,
    kMediaAttachmentBits,
    kPhysicalDeviceFeatureBits,
    kLogicalDeviceFeatureBits,
    kMaintenanceBits,
    kVoiceUnitBits,
    kPrivateBits};

}  // namespace

EventFilterBit FilterBitOf(std::size_t family, std::size_t alternative) {
  if (family >= kFamilyBits.size() || alternative >= kFamilyBits[family].size())
    return std::nullopt;
  return std::pair{family, kFamilyBits[family][alternative]};
}

// The family's choiceId is the family, and each family's choiceId the alternative.
EventFilterBit FilterBitOf(const EventSpecificInfo& info) {
  int alternative = -1;
  switch (info.choiceId) {
    case EventSpecificInfo::callControlEventsCid:
      if (info.callControlEvents) alternative = info.callControlEvents->choiceId;
      break;
    case EventSpecificInfo::callAssociatedEventsCid:
      if (info.callAssociatedEvents) alternative = info.callAssociatedEvents->choiceId;
      break;
    case EventSpecificInfo::mediaAttachmentEventsCid:
      if (info.mediaAttachmentEvents) alternative = info.mediaAttachmentEvents->choiceId;
      break;
    case EventSpecificInfo::physicalDeviceFeatureEventsCid:
      if (info.physicalDeviceFeatureEvents) {
        alternative = info.physicalDeviceFeatureEvents->choiceId;
      }
      break;
    case EventSpecificInfo::logicalDeviceFeatureEventsCid:
      if (info.logicalDeviceFeatureEvents) alternative = info.logicalDeviceFeatureEvents->choiceId;
      break;
    case EventSpecificInfo::deviceMaintenanceEventsCid:
      if (info.deviceMaintenanceEvents) alternative = info.deviceMaintenanceEvents->choiceId;
      break;
    case EventSpecificInfo::voiceUnitEventsCid:
      if (info.voiceUnitEvents) alternative = info.voiceUnitEvents->choiceId;
      break;
    case EventSpecificInfo::vendorSpecEventsCid:
      if (info.vendorSpecEvents) alternative = info.vendorSpecEvents->choiceId;
      break;
  }
  if (alternative < 0) return std::nullopt;
  return FilterBitOf(static_cast<std::size_t>(info.choiceId),
                     static_cast<std::size_t>(alternative));
}

namespace {

// The content octets read little-endian, the unused positions set.
std::uint32_t MaskOf(const asn1::AsnBits& bits, std::size_t family) {
  std::uint32_t mask = 0;
  const std::size_t octets = std::min<std::size_t>(bits.OctetLen(), 4);
  for (std::size_t i = 0; i < octets; ++i) mask |= std::uint32_t{bits.Octets()[i]} << (8 * i);
  return mask | kUnused[family];
}

// The family's bit string from the mask: its bytes in order, unused bits clear.
template <class Bits>
Bits* BitsOf(std::uint32_t mask, std::size_t family) {
  mask &= ~kUnused[family];
  const std::uint8_t octets[4] = {
      static_cast<std::uint8_t>(mask), static_cast<std::uint8_t>(mask >> 8),
      static_cast<std::uint8_t>(mask >> 16), static_cast<std::uint8_t>(mask >> 24)};
  auto* bits = new Bits;
  bits->Assign(octets, kMonitorFilterBits[family]);
  return bits;
}

template <class Bits>
void Replace(Bits*& member, std::uint32_t mask, std::size_t family) {
  delete member;
  member = BitsOf<Bits>(mask, family);
}

// The families of a filter, each with its member (null when absent).
std::array<const asn1::AsnBits*, kMonitorFilterFamilies> FamiliesOf(const MonitorFilter& filter) {
  return {filter.callControl,
          filter.callAssociated,
          filter.mediaAttachment,
          filter.physicalDeviceFeature,
          filter.logicalDeviceFeature,
          filter.maintenance,
          filter.voiceUnit,
          filter.private1};
}

// Combined masks keep their unused positions set, so only a change of a named bit counts.
bool Assign(MonitorMasks& combined, const MonitorMasks& masks) {
  MonitorMasks next;
  for (std::size_t f = 0; f < kMonitorFilterFamilies; ++f) next[f] = masks[f] | kUnused[f];
  const bool changed = next != combined;
  combined = next;
  return changed;
}

}  // namespace

MonitorMasks MasksOf(const MonitorFilter* filter) {
  MonitorMasks masks{};
  if (filter == nullptr) return masks;
  const auto families = FamiliesOf(*filter);
  for (std::size_t f = 0; f < kMonitorFilterFamilies; ++f) {
    if (families[f] != nullptr) masks[f] = MaskOf(*families[f], f);
  }
  return masks;
}

void FillFilter(MonitorFilter& filter, const MonitorMasks& masks) {
  Replace(filter.callControl, masks[kCallControl], kCallControl);
  Replace(filter.callAssociated, masks[kCallAssociated], kCallAssociated);
  Replace(filter.mediaAttachment, masks[kMediaAttachment], kMediaAttachment);
  Replace(filter.physicalDeviceFeature, masks[kPhysicalDeviceFeature], kPhysicalDeviceFeature);
  Replace(filter.logicalDeviceFeature, masks[kLogicalDeviceFeature], kLogicalDeviceFeature);
  Replace(filter.maintenance, masks[kMaintenance], kMaintenance);
  Replace(filter.voiceUnit, masks[kVoiceUnit], kVoiceUnit);
  Replace(filter.private1, masks[kPrivate], kPrivate);
}

bool CClientMonitor::Passes(const CSTAEventReportArgument& event) const {
  return event.eventSpecificInfo != nullptr && Passes(FilterBitOf(*event.eventSpecificInfo));
}

bool CClientMonitor::Passes(const EventFilterBit& bit) const {
  return bit && (masks[bit->first] & BitOf(bit->second)) == 0;
}

void CClientMonitor::SetMasks(const MonitorFilter* filter) { masks = MasksOf(filter); }

void CClientMonitor::UpdateMasks(const MonitorFilter& filterList) {
  const MonitorMasks update = MasksOf(&filterList);
  const auto families = FamiliesOf(filterList);
  for (std::size_t f = 0; f < kMonitorFilterFamilies; ++f) {
    if (families[f] != nullptr) masks[f] = update[f];
  }
}

bool CMonitorConnector::Merge(const MonitorMasks& client) {
  // A family the client does not filter (mask 0) widens the combined filter to all of it.
  MonitorMasks merged = combinedMasks;
  for (std::size_t f = 0; f < kMonitorFilterFamilies; ++f) merged[f] &= client[f];
  return Assign(combinedMasks, merged);
}

bool CMonitorConnector::Recompute() {
  MonitorMasks merged;
  merged.fill(kAllFiltered);
  for (const CClientMonitor& monitor : clientMonitors) {
    for (std::size_t f = 0; f < kMonitorFilterFamilies; ++f) merged[f] &= monitor.masks[f];
  }
  return Assign(combinedMasks, merged);
}

}  // namespace korvane::dispatcher
