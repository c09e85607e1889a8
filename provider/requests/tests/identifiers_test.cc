/*
 * Checks the helpers that read, compare and copy identifiers out of decoded structures, and the
 * search for a call on a line. Most cases build a structure by hand, call a copy helper on a
 * destination with known content, and see whether that content was replaced: what is missing, of
 * another kind or too long leaves the destination as it was. The partner tests share a fixture
 * that builds private data items, and the search tests put a line into the global core state and
 * take it out again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "korvane/codec.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/line_structure.h"
#include "korvane/provider_requests/call_linkage.h"
#include "korvane/provider_requests/call_search.h"
#include "korvane/provider_requests/connection_ids.h"
#include "korvane/provider_requests/csta_ids.h"
#include "korvane/provider_requests/partner_ids.h"

namespace korvane::provider {
namespace {

using namespace CSTA3V6;
using privdata::OfficePrivateDataElement;

const asn1::AsnOcts kCall("\x01\x02", 2);

// Takes ownership of the connection that C3_NewConnectionID returns. A null call or device leaves
// that part out, which the tests use to get connections with one part only.
std::unique_ptr<ConnectionID> Connection(const asn1::AsnOcts* call, const char* device) {
  return std::unique_ptr<ConnectionID>(C3_NewConnectionID(call, device));
}

std::string DeviceText(const ConnectionID* connection) {
  // The preset text shows whether anything was copied: it comes back unchanged if the connection
  // has no device that can be read or if the text does not fit.
  char text[80] = "untouched";
  C3_strcpy_Connection_Device(text, connection);
  return text;
}

TEST(ConnectionIdentifiers, OnlyDigitFormsOfStaticDevicesAreRead) {
  const asn1::AsnOcts number("4711");
  const auto both = Connection(&kCall, "4711");
  EXPECT_TRUE(C3_checkConnection_both_Device(both.get()));
  EXPECT_TRUE(C3_checkConnection_both_Call(both.get()));
  // The device_only and both checks exclude each other: a connection with a call fails the first
  // even though it has a device.
  EXPECT_FALSE(C3_checkConnection_device_only_Device(both.get()));
  EXPECT_EQ(DeviceText(both.get()), "4711");
  EXPECT_TRUE(C3_compare_Connection_Device(&number, both.get()));
  EXPECT_TRUE(C3_compare_Connection_Call(&kCall, both.get()));

  const auto callOnly = Connection(&kCall, nullptr);
  EXPECT_TRUE(C3_checkConnection_call_only_Call(callOnly.get()));
  EXPECT_EQ(DeviceText(callOnly.get()), "untouched");

  // A deviceNumber is not a digit string the provider reads.
  auto deviceNumber = Connection(nullptr, "4711");
  EXPECT_TRUE(C3_checkConnection_device_only_Device(deviceNumber.get()));
  DeviceIDChoice& choice = *deviceNumber->deviceID->staticID->deviceIdentifier;
  // Changes the alternative by hand: the old value is deleted, then choiceId and the new pointer
  // are set together, because readers go by choiceId. The choice takes over the new AsnInt, so the
  // test does not delete it.
  delete choice.dialingNumber;
  choice.choiceId = DeviceIDChoice::deviceNumberCid;
  choice.deviceNumber = new asn1::AsnInt(4711);
  EXPECT_FALSE(C3_checkConnection_device_only_Device(deviceNumber.get()));
  EXPECT_EQ(DeviceText(deviceNumber.get()), "untouched");
  EXPECT_FALSE(C3_compare_Connection_Device(&number, deviceNumber.get()));
  // This connection was made without a call, so there is nothing to match.
  EXPECT_FALSE(C3_compare_Connection_Call(&kCall, deviceNumber.get()));
  // A null connection counts as one without the part asked for.
  EXPECT_FALSE(C3_checkConnection_both_Device(nullptr));
}

TEST(ConnectionIdentifiers, WhatDoesNotFitItsDestinationIsNotCopied) {
  const asn1::AsnOcts nine("123456789", 9);
  const auto longCall = Connection(&nine, "1");
  OctetField<8> callId;
  // Gives the field one known octet, so the checks below can tell a refused copy from one that
  // emptied or cut the field: nine octets do not fit into eight.
  callId.Assign("\x07", 1);
  C3_copy_Connection_Call(callId, longCall.get());
  EXPECT_EQ(callId.size(), 1u);
  EXPECT_EQ(callId.data()[0], 7);
  // The temporary connection lives until the end of the full expression, long enough for the copy
  // to read it.
  C3_copy_Connection_Call(callId, Connection(&kCall, nullptr).get());
  EXPECT_EQ(callId.size(), 2u);

  // The destination has 80 characters: 79 digits and the terminator fill it exactly, while 80
  // digits would need 81.
  const std::string digits79(79, '5');
  EXPECT_EQ(DeviceText(Connection(nullptr, digits79.c_str()).get()), digits79);
  const std::string digits80(80, '5');
  EXPECT_EQ(DeviceText(Connection(nullptr, digits80.c_str()).get()), "untouched");
}

TEST(DeviceIdentifiers, TheDeviceAlternativeIsCopiedAndNotKnownTested) {
  SubjectDeviceID subject;
  // The subject keeps the new device ID, so the test does not delete it.
  subject.deviceIdentifier = C3_NewDeviceID("305");
  char text[80] = "untouched";
  EXPECT_STREQ(C3_strcpy_SubjectDeviceID(text, &subject), "305");
  const asn1::AsnOcts number("305");
  EXPECT_TRUE(C3_compare_SubjectDeviceID(&number, &subject));
  EXPECT_FALSE(C3_Is_SubjectDeviceID_notKnown(&subject));

  RedirectionDeviceID redirection;
  redirection.choiceId = RedirectionDeviceID::notRequiredCid;
  // The earlier copy left "305" in the buffer; without this reset the next check could not show
  // that nothing was written.
  std::strcpy(text, "untouched");
  EXPECT_STREQ(C3_strcpy_RedirectionDeviceID(text, &redirection), "untouched");

  CallingDeviceID calling;
  // choiceId and the notKnown object are set together, so that the structure is a complete choice.
  calling.choiceId = CallingDeviceID::notKnownCid;
  calling.notKnown = new asn1::AsnNull;
  EXPECT_TRUE(C3_Is_CallingDeviceID_notKnown(&calling));
  EXPECT_STREQ(C3_strcpy_CallingDeviceID(text, &calling), "untouched");
}

TEST(CallLinkage, OnlyGloballyUniqueIdentifiersAreRead) {
  CallLinkageDataList list;
  list.newCallLinkageData = new CallLinkageData;
  CallLinkageData& data = *list.newCallLinkageData;
  data.globalCallData = new GlobalCallData;
  data.globalCallData->globalCallLinkageID = new GlobalCallLinkageID;
  // The reference reaches into the list's own data, so the later change of the identifier is seen
  // through both list and data.
  GlobalCallLinkageID& linkage = *data.globalCallData->globalCallLinkageID;
  linkage.choiceId = GlobalCallLinkageID::globallyUniqueCallLinkageIDCid;
  linkage.globallyUniqueCallLinkageID = new asn1::AsnOcts("0123456789abcdef", 16);

  OctetField<16> record;
  C3_copy_globallyUniqueCallLinkageID_List_new(record, &list);
  EXPECT_EQ(record.size(), 16u);
  EXPECT_TRUE(C3_compare_globallyUniqueCallLinkageID(linkage.globallyUniqueCallLinkageID, &data));
  // The call linkage copied before must survive a copy from data that has no thread identifier.
  C3_copy_globallyUniqueThreadID(record, &data);  // no thread data
  EXPECT_EQ(record.size(), 16u);

  // One octet more than the 16 the field holds.
  linkage.globallyUniqueCallLinkageID->Assign("0123456789abcdefg", 17);
  // An empty field is needed here, because record still has 16 octets and would look filled even
  // if nothing was copied.
  OctetField<16> fresh;
  C3_copy_globallyUniqueCallLinkageID(fresh, &data);
  EXPECT_TRUE(fresh.empty());
  // A null list compares as unequal.
  EXPECT_FALSE(C3_compare_globallyUniqueThreadID_List_new(&kCall, nullptr));
}

// An extensions member whose private-data items each hold an element list.
class PartnerIdentifiers : public ::testing::Test {
 protected:
  // Appends one private data item and returns its still empty element list for the test to fill.
  // The list of items is created on the first call, so a fixture that never calls this has
  // extensions without private data. Later calls add items behind the first.
  privdata::ElementList<OfficePrivateDataElement>& AddItem() {
    if (extensions_.privateData == nullptr) {
      extensions_.privateData = new asn1::AsnList<CSTAPrivateData>;
    }
    CSTAPrivateData* item = extensions_.privateData->Append();
    item->choiceId = CSTAPrivateData::private1Cid;
    item->private1 = new PrivateDataChoice;
    item->private1->comPrivateData = new PrivateDataChoiceSeq;
    privdata::OfficePrivateData& data = item->private1->comPrivateData->pnPrivateData;
    // The choice has to name the element list that emplace creates below, since readers go by
    // choiceId.
    data.choiceId = privdata::OfficePrivateData::PrivateDataListCid;
    return data.officePrivateDataElementList.emplace();
  }

  CSTACommonArguments extensions_;
};

TEST_F(PartnerIdentifiers, AConnectionNeedsOneElementADeviceTwo) {
  auto& elements = AddItem();
  elements.Append()->Set<OfficePrivateDataElement::PrivPartnerDeviceIDCid>({'3', '0', '5'});
  char device[80] = "untouched";
  // A single element is not enough for the partner device, although it is of the right kind.
  EXPECT_STREQ(C3_copy_PrivPartnerDevice_deviceID(device, &extensions_), "untouched");
  // With an empty destination there is no text to return, hence null.
  EXPECT_EQ(C3_copy_PrivPartnerDevice_deviceID({}, &extensions_), nullptr);

  // Removes the device element, so that the connection is again the only element; for the
  // connection that suffices.
  elements.RemoveAt(0);
  elements.Append()->Set<OfficePrivateDataElement::PrivPartnerConnectionCid>(
      {privdata::Octets{1, 2}, privdata::Octets{'4', '7'}});
  OctetField<8> callId;
  C3_copy_PrivPartnerConnection_callID(callId, &extensions_);
  EXPECT_EQ(callId.size(), 2u);
  EXPECT_TRUE(C3_compare_PrivPartnerConnection_callID(&kCall, &extensions_));
  EXPECT_STREQ(C3_copy_PrivPartnerConnection_deviceID(device, &extensions_), "47");

  // With a second element the partner device is found, the first of its kind.
  elements.Append()->Set<OfficePrivateDataElement::PrivPartnerDeviceIDCid>({'3', '0', '5'});
  elements.Append()->Set<OfficePrivateDataElement::PrivPartnerDeviceIDCid>({'9'});
  // The list now holds the connection, "305" and "9" in this order, and the first device element
  // wins.
  EXPECT_STREQ(C3_copy_PrivPartnerDevice_deviceID(device, &extensions_), "305");
  const asn1::AsnOcts partner("305");
  EXPECT_TRUE(C3_compare_PrivPartnerDevice_deviceID(&partner, &extensions_));
}

TEST_F(PartnerIdentifiers, OnlyTheFirstItemIsSearched) {
  // This item has no trunk element. It only stands in front of the one that has.
  AddItem().Append()->Set<OfficePrivateDataElement::PrivCallQLenCid>(3);
  auto& second = AddItem();
  privdata::CPrivTrunkInterface trunk;
  trunk.trunkID = {'T', '1'};
  second.Append()->Set<OfficePrivateDataElement::PrivTrunkInterfaceCid>(trunk);
  // A second copy gives the item two elements, so that its being alone cannot be why the trunk is
  // not found.
  second.Append()->Set<OfficePrivateDataElement::PrivTrunkInterfaceCid>(trunk);
  char text[80] = "untouched";
  EXPECT_STREQ(C3_copy_PrivPartnerTrunkInterface_trunkID(text, &extensions_), "untouched");
  EXPECT_FALSE(C3_compare_PrivPartnerTrunkInterface_trunkID("T1", &extensions_));

  // With the front item gone, the trunk item becomes the first, and the same calls now find it.
  extensions_.privateData->RemoveAt(0);
  EXPECT_STREQ(C3_copy_PrivPartnerTrunkInterface_trunkID(text, &extensions_), "T1");
  EXPECT_TRUE(C3_compare_PrivPartnerTrunkInterface_trunkID("T1", &extensions_));
  // The identifiers must match in full length: "T" is only the beginning of "T1".
  EXPECT_FALSE(C3_compare_PrivPartnerTrunkInterface_trunkID("T", &extensions_));
  EXPECT_FALSE(C3_compare_PrivPartnerTrunkInterface_trunkID(nullptr, &extensions_));
}

TEST_F(PartnerIdentifiers, ANineOctetPartnerCallIsNotCopied) {
  AddItem().Append()->Set<OfficePrivateDataElement::PrivPartnerConnectionCid>(
      {privdata::Octets(9, 1), std::nullopt});
  OctetField<8> callId;
  C3_copy_PrivPartnerConnection_callID(callId, &extensions_);
  EXPECT_TRUE(callId.empty());
  char device[80] = "untouched";
  EXPECT_STREQ(C3_copy_PrivPartnerConnection_deviceID(device, &extensions_), "untouched");
}

// Puts a line with free call slots into the global line table for each test. The table outlives
// the test, so the destructor takes the line out again; otherwise later tests would find it.
class CallSearch : public ::testing::Test {
 protected:
  static constexpr DWORD kLine = 4;
  CallSearch() {
    Core().LineTable[kLine] = std::make_unique<LINE_STRUCTURE>();
    // Marks the slots free, so that only those filled by Hold can take part in the search.
    line().dwCallState.fill(kFreeCallSlot);
  }
  ~CallSearch() override { Core().LineTable[kLine].reset(); }
  static LINE_STRUCTURE& line() { return *Core().LineTable[kLine]; }
  // Sets the state and the call ID of a slot together, as the search looks at both.
  static void Hold(DWORD slot, DWORD state, const asn1::AsnOcts& call) {
    line().dwCallState[slot] = state;
    line().CallID[slot].Assign(call.Octets(), call.Length());
  }
};

TEST_F(CallSearch, TheMaskPicksAStateAndWithoutItTheLowestSlotWins) {
  // Slot 2 has the same call and a lower number than slot 5, yet it is not found below because its
  // state is idle.
  Hold(2, tapi::LINECALLSTATE_IDLE, kCall);
  Hold(5, tapi::LINECALLSTATE_ONHOLD, kCall);
  Hold(9, tapi::LINECALLSTATE_CONNECTED, kCall);
  // A longer call ID that only begins with the octets of kCall.
  Hold(11, tapi::LINECALLSTATE_CONNECTED, asn1::AsnOcts("\x01\x02\x03", 3));
  const auto connection = Connection(&kCall, "4711");
  // Slot 5 has the same call but is on hold, so the mask passes over it and picks slot 9.
  EXPECT_EQ(C3_SearchExistingCall(kLine, connection.get(), tapi::LINECALLSTATE_CONNECTED), 9u);
  EXPECT_EQ(C3_SearchExistingCall(kLine, connection.get(), 0), 5u);
  // No slot with this call is in the dial tone state, so the result is the same as without a mask.
  EXPECT_EQ(C3_SearchExistingCall(kLine, connection.get(), tapi::LINECALLSTATE_DIALTONE), 5u);
  // MAX_CALLS is the result for nothing found: here the connection has no call, below the call is
  // unknown, and last the line was not set up by the fixture. Callers must test for it before
  // using the result as an index.
  EXPECT_EQ(C3_SearchExistingCall(kLine, Connection(nullptr, "4711").get(), 0), MAX_CALLS);
  const asn1::AsnOcts other("\x09", 1);
  EXPECT_EQ(C3_SearchExistingCall(kLine, Connection(&other, nullptr).get(), 0), MAX_CALLS);
  EXPECT_EQ(C3_SearchExistingCall(kLine + 1, connection.get(), 0), MAX_CALLS);
}

}  // namespace
}  // namespace korvane::provider
