/*
 * Sends call control requests through the builders and checks what reaches the fake link, mostly
 * by decoding the last unit and looking into its argument. A builder returns the invoke ID, or 0
 * when nothing was sent, so the tests assert a result other than 0 before they read the last unit.
 * The cases centre on optional parts: a missing call, text or device, the private data items and
 * their order, and a unit too long to send.
 */
#include "korvane/provider_requests/call_control_requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvane/provider_requests/connection_ids.h"
#include "korvane/provider_requests/private_data.h"
#include "request_fixture.h"

namespace korvane::provider {
namespace {

using namespace CSTA3V6;
using Bytes = std::vector<std::uint8_t>;

// The first octet is zero, so the length has to be given.
const asn1::AsnOcts kCall("\x00\x2A", 2);
const asn1::AsnOcts k100("100");
const asn1::AsnOcts k200("200");
// OBJECT IDENTIFIER 1.3.12.2.1107.15, then the raw octets B5 01 01 as pnPrivateData.
const Bytes kOptionItem = {0x06, 0x06, 0x2B, 0x0C, 0x02, 0x88, 0x53,
                           0x0F, 0x04, 0x03, 0xB5, 0x01, 0x01};

// Returns a marker text when there is no dialingNumber, so that a missing device cannot be
// mistaken for one with an empty number, which yields "".
std::string Digits(const DeviceID* device) {
  if (device == nullptr || device->deviceIdentifier == nullptr ||
      device->deviceIdentifier->choiceId != DeviceIDChoice::dialingNumberCid) {
    return "<not a dialingNumber>";
  }
  return std::string(device->deviceIdentifier->dialingNumber->View());
}

using CallControlRequests = RequestTest;

TEST_F(CallControlRequests, RequestsCarryConsecutiveInvokeIdsAsRequestIds) {
  // IDs start at 1 because 0 is the result for a request that was not sent.
  EXPECT_EQ(C3_Send_CSTA_Make_call("100", "0815", 0), 1u);
  EXPECT_EQ(C3_Send_CSTA_Hold_call("100", &kCall, 0), 2u);
  const std::vector<FakeLinkObject::Sent> sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].requestId, 1u);
  EXPECT_EQ(sent[1].requestId, 2u);
  const auto unit = LastUnit();
  ASSERT_TRUE(unit);
  // The last unit is the Hold_call, hence invoke ID 2.
  EXPECT_EQ(InvokeOf(*unit)->invokeID, 2);
  EXPECT_EQ(InvokeOf(*unit)->linked_ID, nullptr);
  EXPECT_NE(TraceText().find("holdCall"), std::string::npos);  // traced as sent
}

TEST_F(CallControlRequests, ConsultationAsksForNoDevice) {
  ASSERT_NE(C3_Send_CSTA_Consultation_call("100", &kCall, 0), 0u);
  const auto unit = LastUnit();
  const auto* argument = ArgumentOf<ConsultationCallArgument>(*unit);
  ASSERT_NE(argument, nullptr);
  // The device is present as a dialingNumber without digits; a missing one would give the marker
  // text of Digits.
  EXPECT_EQ(Digits(argument->consultedDevice), "");
  EXPECT_TRUE(C3_checkConnection_both_Call(argument->existingCall));
}

TEST_F(CallControlRequests, ReconnectHoldsTheDeviceAloneAndPickupMayNameNoCall) {
  ASSERT_NE(C3_Send_CSTA_Reconnect_call("100", &kCall, 0), 0u);
  auto unit = LastUnit();
  const auto* reconnect = ArgumentOf<ReconnectCallArgument>(*unit);
  ASSERT_NE(reconnect, nullptr);
  EXPECT_TRUE(C3_checkConnection_both_Call(reconnect->activeCall));
  EXPECT_TRUE(C3_checkConnection_both_Device(reconnect->activeCall));
  // The active call names both call and device, while the held one carries the device only, so the
  // two connections must not be built alike.
  EXPECT_TRUE(C3_checkConnection_device_only_Device(reconnect->heldCall));
  EXPECT_TRUE(C3_compare_Connection_Device(&k100, reconnect->heldCall));

  ASSERT_NE(C3_Send_CSTA_directedPickupCall("100", nullptr, "200", 0), 0u);
  // Replaces the unit that the reconnect pointer was taken from, so the checks on that pointer
  // stay above.
  unit = LastUnit();
  const auto* pickup = ArgumentOf<DirectedPickupCallArgument>(*unit);
  ASSERT_NE(pickup, nullptr);
  // Without a call the connection is reduced to the device "200", which is where the call is to be
  // picked up; "100" is the device that asks.
  EXPECT_TRUE(C3_checkConnection_device_only_Device(pickup->callToBePickedUp));
  EXPECT_TRUE(C3_compare_Connection_Device(&k200, pickup->callToBePickedUp));
  EXPECT_EQ(Digits(pickup->requestingDevice), "100");
}

TEST_F(CallControlRequests, PlayMessageWithoutTextPlaysTheOctetZero) {
  ASSERT_NE(C3_Send_CSTA_Play_message("100", &kCall, nullptr, 0), 0u);
  auto unit = LastUnit();
  const auto* argument = ArgumentOf<PlayMessageArgument>(*unit);
  ASSERT_NE(argument, nullptr);
  // The length 1 is needed: built from "\0" alone, the view would be empty and would not match the
  // single zero octet.
  EXPECT_EQ(argument->messageToBePlayed.View(), std::string_view("\0", 1));

  ASSERT_NE(C3_Send_CSTA_Play_message("100", &kCall, "7", 0), 0u);
  unit = LastUnit();
  EXPECT_EQ(ArgumentOf<PlayMessageArgument>(*unit)->messageToBePlayed.View(), "7");
}

TEST_F(CallControlRequests, DeflectCarriesTheOptionFirstAndTheDeviceText) {
  // An empty device text and a cleared flag leave nothing to carry, so the extensions are left out
  // altogether rather than sent empty.
  ASSERT_NE(C3_Send_CSTA_deflectCall("100", &kCall, "300", 0, "", 0), 0u);
  auto unit = LastUnit();
  EXPECT_EQ(ArgumentOf<DeflectCallArgument>(*unit)->extensions, nullptr);

  ASSERT_NE(C3_Send_CSTA_deflectCall("100", &kCall, "300", 0, "4711", 1), 0u);
  const Bytes octets = LastOctets();
  EXPECT_TRUE(Contains(octets, kOptionItem));
  unit = LastUnit();
  const auto* argument = ArgumentOf<DeflectCallArgument>(*unit);
  ASSERT_NE(argument, nullptr);
  ASSERT_NE(argument->extensions, nullptr);
  // Flag and device text each add one item: the option at index 0, the device at index 1.
  ASSERT_EQ(argument->extensions->privateData->Count(), 2);
  EXPECT_EQ(RawItem(argument->extensions, 0), (Bytes{0xB5, 0x01, 0x01}));
  // The element DeviceID: code D3, length, the text.
  EXPECT_EQ(RawItem(argument->extensions, 1), (Bytes{0xD3, 0x04, '4', '7', '1', '1'}));

  ASSERT_NE(C3_Send_CSTA_deflectCall("100", &kCall, "300", 0, "4711", 0), 0u);
  unit = LastUnit();
  // With the flag cleared the device item stands alone, so one item remains of the two.
  EXPECT_EQ(ArgumentOf<DeflectCallArgument>(*unit)->extensions->privateData->Count(), 1);
}

TEST_F(CallControlRequests, SingleStepTransferCarriesTheOptionOnlyWithItsFlag) {
  ASSERT_NE(C3_Send_CSTA_Single_step_transfer("100", &kCall, "300", 0, 0), 0u);
  auto unit = LastUnit();
  EXPECT_EQ(ArgumentOf<SingleStepTransArgument>(*unit)->extensions, nullptr);

  ASSERT_NE(C3_Send_CSTA_Single_step_transfer("100", &kCall, "300", 0, 1), 0u);
  // Looks for the octets as sent, object identifier included. In it 88 53 stands for 1107: 8 * 128
  // + 83.
  EXPECT_TRUE(Contains(LastOctets(), kOptionItem));
  unit = LastUnit();
  const auto* argument = ArgumentOf<SingleStepTransArgument>(*unit);
  ASSERT_NE(argument, nullptr);
  EXPECT_EQ(Digits(argument->tranferredTo), "300");
  ASSERT_EQ(argument->extensions->privateData->Count(), 1);
  EXPECT_EQ(RawItem(argument->extensions, 0), (Bytes{0xB5, 0x01, 0x01}));
}

TEST_F(CallControlRequests, AUnitBeyondTheSendBufferIsNotSentAndGetsNoInvokeId) {
  // 250 digits make the encoded request longer than the send buffer takes.
  const std::string longNumber(250, '9');
  EXPECT_EQ(C3_Send_CSTA_Make_call("100", longNumber.c_str(), 0), 0u);
  EXPECT_TRUE(Sent().empty());
  EXPECT_NE(TraceText().find("does not fit the send buffer"), std::string::npos);
  // The refused request returned 0 but still used up ID 1, so the next one gets 2, and it is the
  // only one that reaches the link.
  EXPECT_EQ(C3_Send_CSTA_Make_call("100", "0815", 0), 2u);
  EXPECT_EQ(Sent().size(), 1u);
}

}  // namespace
}  // namespace korvane::provider
