/*
 * Sends monitoring, device and forwarding requests and compares the decoded arguments, and in
 * places the raw octets, with expected values. The filter tests turn each bit string into its
 * content octets, so that the number of bits sent is checked along with their values. Other cases
 * cover low-octet-first numbers, members that must stay absent, and a display text too long to
 * send.
 */
#include "korvane/provider_requests/device_requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvane/provider_requests/monitor_filter.h"
#include "request_fixture.h"

namespace korvane::provider {
namespace {

using namespace CSTA3V6;
using Bytes = std::vector<std::uint8_t>;

// The line's record as line initialisation leaves it.
MonitorFilterRecord InitialFilter() {
  // The braces zero the record, so only members 3 and 4 have bits set.
  MonitorFilterRecord record{};
  record[3] = 0x000000D4;
  record[4] = 0x00001800;
  return record;
}

// Rebuilds the content of an encoded bit string. The first octet counts the unused bits at the
// end: 11 bits take 2 octets, and 2 * 8 - 11 gives 5. A missing bit string yields an empty vector,
// which differs from a present one without set bits.
Bytes BitsOf(const asn1::AsnBits* bits) {
  if (bits == nullptr) return {};
  Bytes content{static_cast<std::uint8_t>(bits->OctetLen() * 8 - bits->BitLen())};
  content.insert(content.end(), bits->Octets(), bits->Octets() + bits->OctetLen());
  return content;
}

// Each member's content octets: the unused-bit count, then the octets.
std::vector<Bytes> FilterContents(const MonitorFilter* filter) {
  if (filter == nullptr) return {};
  // The order is that of the record's indices, so contents[3] is what record[3] became and
  // contents[7] belongs to record[7].
  return {BitsOf(filter->callControl),
          BitsOf(filter->callAssociated),
          BitsOf(filter->mediaAttachment),
          BitsOf(filter->physicalDeviceFeature),
          BitsOf(filter->logicalDeviceFeature),
          BitsOf(filter->maintenance),
          BitsOf(filter->voiceUnit),
          BitsOf(filter->private1)};
}

using DeviceRequests = RequestTest;

TEST_F(DeviceRequests, TheInitialFilterAsksNotForButtonsHookswitchMessagesDndAndForwarding) {
  ASSERT_NE(C3_Send_CSTA_Monitor_start("100", InitialFilter(), 0), 0u);
  auto unit = LastUnit();
  const auto* start = ArgumentOf<MonitorStartArgument>(*unit);
  ASSERT_NE(start, nullptr);
  // The leading counts fix the members' widths: 24 - 6 = 18 bits, then 5, 2, 11, 14, 3, 7 and 1.
  // Values go low octet first, so 0x1800 appears as 00 18 and 0xD4 as D4 00.
  const std::vector<Bytes> initial = {
      {0x06, 0x00, 0x00, 0x00}, {0x03, 0x00}, {0x06, 0x00}, {0x05, 0xD4, 0x00},
      {0x02, 0x00, 0x18},       {0x05, 0x00}, {0x01, 0x00}, {0x07, 0x00}};
  EXPECT_EQ(FilterContents(start->requestedMonitorFilter), initial);
  // The optional members are left out when the builder has no value for them.
  EXPECT_EQ(start->monitorType, nullptr);
  EXPECT_EQ(start->extensions, nullptr);
  // The two members on the wire, tagged [8] and [9].
  EXPECT_TRUE(
      Contains(LastOctets(), Bytes{0x88, 0x03, 0x05, 0xD4, 0x00, 0x89, 0x03, 0x02, 0x00, 0x18}));

  MonitorFilterRecord changed = InitialFilter();
  // Replaces the whole member, so the bits of 0xD4 other than 0x04 are gone from the octets
  // expected below.
  changed[3] = 0x04;
  changed[7] = 0xFFFFFFFF;  // bits past a member's count are not sent
  const asn1::AsnOcts crossRef("\x00\x07", 2);
  ASSERT_NE(C3_Send_CSTA_change_MonitorFilter(&crossRef, changed, 0), 0u);
  unit = LastUnit();
  const auto* change = ArgumentOf<ChangeMonitorFilterArgument>(*unit);
  ASSERT_NE(change, nullptr);
  EXPECT_EQ(change->crossRefIdentifier, crossRef);
  const std::vector<Bytes> contents = FilterContents(change->requestedFilterList);
  ASSERT_EQ(contents.size(), 8u);
  EXPECT_EQ(contents[3], (Bytes{0x05, 0x04, 0x00}));
  // Member 7 is one bit wide: of the 32 set bits one is sent, as the top bit of its octet, with 7
  // unused.
  EXPECT_EQ(contents[7], (Bytes{0x07, 0x80}));
}

TEST_F(DeviceRequests, TheHeartbeatEscapeCarriesTheRepetitionTimeLowOctetFirst) {
  ASSERT_NE(C3_Send_CSTA_Escape_MAINT(10, 0), 0u);
  const Bytes payload10 = {0x1A, 0x04, 0x06, 0xC4, 0x22, 0x04, 0x03, 0x00, 0x23, 0x04, 0x0A, 0x00};
  auto unit = LastUnit();
  const auto* escape = ArgumentOf<EscapeArgument>(*unit);
  ASSERT_NE(escape, nullptr);
  ASSERT_NE(escape->privateData, nullptr);
  // The choice must be checked before private1 is read, since choiceId tells which alternative is
  // set.
  ASSERT_EQ(escape->privateData->choiceId, CSTAPrivateData::private1Cid);
  const PrivateDataChoiceSeq* data = escape->privateData->private1->comPrivateData;
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->manufacturer, (asn1::AsnOid{1, 3, 12, 2, 1107, 15}));
  const auto raw = data->pnPrivateData.RawOctets();
  // The last two octets hold the time: 10 is 0A 00.
  EXPECT_EQ(Bytes(raw.begin(), raw.end()), payload10);
  EXPECT_EQ(escape->escapeRegisterID, nullptr);
  EXPECT_EQ(escape->security, nullptr);

  const auto payload300 = HeartbeatOnPayload(300);
  // 300 is 0x012C, so 2C comes first and 01 second. A value above 255 is needed to show the order,
  // as 10 leaves the second octet zero.
  EXPECT_EQ(payload300[10], 0x2C);
  EXPECT_EQ(payload300[11], 0x01);
}

TEST_F(DeviceRequests, OnlyTheSingleButtonFormNamesAButtonAndAsksForExtendedInformation) {
  ASSERT_NE(C3_Send_CSTA_getButtonInformation_allButtons("100", 0), 0u);
  auto unit = LastUnit();
  const auto* all = ArgumentOf<GetButtonInformationArgument>(*unit);
  ASSERT_NE(all, nullptr);
  // No button means all of them, so the member must be absent and not merely empty.
  EXPECT_EQ(all->button, nullptr);
  EXPECT_EQ(all->extensions, nullptr);

  const asn1::AsnOcts button("\x12", 1);
  ASSERT_NE(C3_Send_CSTA_getButtonInformation_singleButton("100", &button, 0), 0u);
  unit = LastUnit();
  const auto* single = ArgumentOf<GetButtonInformationArgument>(*unit);
  ASSERT_NE(single, nullptr);
  ASSERT_NE(single->button, nullptr);
  EXPECT_EQ(*single->button, button);
  // The request for extended information travels as a private data item, which the form for all
  // buttons does not send.
  EXPECT_EQ(RawItem(single->extensions, 0), (Bytes{0xC9, 0x01, 0x01}));
}

TEST_F(DeviceRequests, ForwardingWithoutANumberAndCapabilitiesSendWhatTheyMust) {
  // Without a number forwardDN is left out, yet the forwarding type and the activate flag still go
  // out, the latter as false.
  ASSERT_NE(C3_Send_CSTA_setForwarding("100", nullptr, ForwardingType::forwardImmInt, false, 0),
            0u);
  auto unit = LastUnit();
  const auto* off = ArgumentOf<SetForwardingArgument>(*unit);
  ASSERT_NE(off, nullptr);
  EXPECT_EQ(off->forwardDN, nullptr);
  ASSERT_NE(off->forwardingType, nullptr);
  EXPECT_EQ(off->forwardingType->Value(), ForwardingType::forwardImmInt);
  EXPECT_FALSE(off->activateForward.Value());
  EXPECT_EQ(off->ringCount, nullptr);

  ASSERT_NE(C3_Send_CSTA_setForwarding("100", "200", ForwardingType::forwardImmediate, true, 0),
            0u);
  unit = LastUnit();
  EXPECT_NE(ArgumentOf<SetForwardingArgument>(*unit)->forwardDN, nullptr);

  ASSERT_NE(C3_Send_CSTA_getSwitchingFunctionCapabilities(0), 0u);
  unit = LastUnit();
  const auto* caps = ArgumentOf<GetSwitchingFunctionCapsArgument>(*unit);
  ASSERT_NE(caps, nullptr);
  // The argument is a choice, so even a request without parameters has to select an alternative,
  // here noData.
  EXPECT_EQ(caps->choiceId, GetSwitchingFunctionCapsArgument::noDataCid);
}

TEST_F(DeviceRequests, ADisplayBeyondTheSendBufferIsRefused) {
  const Bytes row(24, 'A');
  // The length is passed separately because the row has no terminator.
  ASSERT_NE(C3_Send_CSTA_setDisplay("100", row.data(), 24, 0), 0u);
  auto unit = LastUnit();
  EXPECT_EQ(ArgumentOf<SetDisplayArgument>(*unit)->contentsOfDisplay.View(), std::string(24, 'A'));
  const Bytes huge(300, 'A');
  EXPECT_EQ(C3_Send_CSTA_setDisplay("100", huge.data(), 300, 0), 0u);
  // The count stays at 1 from the first display, so the refused one never reached the link.
  EXPECT_EQ(Sent().size(), 1u);
}

}  // namespace
}  // namespace korvane::provider
