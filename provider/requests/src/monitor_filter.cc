/*
 * Turns a record of filter words into a CSTA MonitorFilter and builds the octets of the
 * heartbeat-on message. Each filter member takes the word at its own position, so the order of the
 * words in the record is fixed.
 */
#include "korvane/provider_requests/monitor_filter.h"

#include "korvane/privdata/acl_frame.h"
#include "korvane/privdata/maint.h"
#include "korvane/privdata/octet_writer.h"

namespace korvane::provider {

using namespace CSTA3V6;

namespace {

// The member of word `slot` (from 0) with the word's first octets.
template <typename Events>
Events* NewEvents(const std::array<DWORD, kMonitorFilterWords>& record, std::size_t slot) {
  constexpr std::size_t kBits = Events::kBitCount;
  // Rounds up to whole octets. A member of 13 bits would need (13 + 7) / 8 = 2 octets, and the
  // mask below would then be 0xFF << 3, which keeps the upper five bits of the second octet.
  constexpr std::size_t kOctets = (kBits + 7) / 8;
  static_assert(kOctets <= sizeof(DWORD));
  std::array<std::uint8_t, kOctets> octets{};
  for (std::size_t i = 0; i < kOctets; ++i) {
    // The low octet of the word goes first: 0x00000180 gives 0x80 and then 0x01.
    octets[i] = static_cast<std::uint8_t>(record[slot] >> (8 * i));
  }
  // Bits past the count are not the member's: the unused bits go out clear.
  octets[kOctets - 1] &= static_cast<std::uint8_t>(0xFF << (kOctets * 8 - kBits));
  auto* events = new Events;
  events->Assign(octets.data(), kBits);
  return events;
}

}  // namespace

std::unique_ptr<MonitorFilter> NewMonitorFilter(
    const std::array<DWORD, kMonitorFilterWords>& record) {
  auto filter = std::make_unique<MonitorFilter>();
  filter->callControl = NewEvents<CallControlEvents>(record, 0);
  filter->callAssociated = NewEvents<CallAssociatedEvents>(record, 1);
  filter->mediaAttachment = NewEvents<MediaAttachmentEvents>(record, 2);
  filter->physicalDeviceFeature = NewEvents<PhysicalDeviceFeatureEvents>(record, 3);
  filter->logicalDeviceFeature = NewEvents<LogicalDeviceFeatureEvents>(record, 4);
  filter->maintenance = NewEvents<DeviceMaintenanceEvents>(record, 5);
  filter->voiceUnit = NewEvents<VoiceUnitEvents>(record, 6);
  filter->private1 = NewEvents<VendorSpecEvents>(record, 7);
  return filter;
}

std::array<std::uint8_t, kHeartbeatPayloadSize> HeartbeatOnPayload(std::uint16_t repetitionTime) {
  std::array<std::uint8_t, kHeartbeatPayloadSize> payload{};
  privdata::OctetWriter out(payload);
  // The writer appends in call order, so the header fields must be put before the message is
  // packed. Room that is not written stays zero.
  out.Put(privdata::ACL2::kFrameStart);
  out.Put(privdata::ACL2::kHeaderLength);
  out.Put(static_cast<std::uint8_t>(privdata::ACL2::MAINTApplication));
  out.Put(static_cast<std::uint8_t>(privdata::ACL2::AINFO));
  privdata::MAINT maint;
  maint.MessageType = privdata::MAINT::SwitchHeartbeatOn;
  maint.CrossRef = 0;
  maint.RepetitionTime = repetitionTime;
  maint.Pack(out);
  return payload;
}

}  // namespace korvane::provider
