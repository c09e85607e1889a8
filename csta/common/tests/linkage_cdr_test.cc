// Call characteristics and linkage, call-detail records, and the common arguments with their
// private data: exact octets, decoding by position, and the failures with their codes.
#include <gtest/gtest.h>

#include <memory>

#include "csta_test_util.h"

namespace CSTA3V6 {
namespace {

using namespace korvane::csta::testing;  // NOLINT

// Checks call linkage, call-detail and common-argument values against literal BER octets. Values
// built by hand are encoded and compared, literal octets are decoded and their fields inspected,
// and malformed octets must give a set error code and text. A CHOICE needs both its choiceId and
// the matching pointer set before it is encoded. The same code can stand for different types, such
// as -102 for both GlobalCallData and NodeNumber, so a failure row is identified by its decoder
// and text as well as its number. Each test builds its own values and shares nothing but this
// constant.
constexpr const char* kNoServices =
    "30 19 03 05 07 00 00 00 00 03 02 03 00 03 02 06 00 03 03 07 00 00 03 03 04 00 00";

TEST(CallLinkage, EncodesTheExamplesExactly) {
  GlobalCallData data;
  data.globalCallSwitchingSubDomainName = new AsnOcts("A");
  data.globalCallLinkageID = new GlobalCallLinkageID;
  data.globalCallLinkageID->choiceId = GlobalCallLinkageID::globallyUniqueCallLinkageIDCid;
  // The explicit length passes raw octets rather than text. Since the CHOICE has no tag of its
  // own, the identifier encodes as 81 02 01 02 both inside the record and alone.
  data.globalCallLinkageID->globallyUniqueCallLinkageID = new AsnOcts("\x01\x02", 2);
  EXPECT_EQ(EncodeHex(data), "30 07 16 01 41 81 02 01 02");
  EXPECT_EQ(EncodeHex(*data.globalCallLinkageID), "81 02 01 02");

  // A fresh value still writes its five bit strings, because they are mandatory. Their sizes show
  // in the unused-bit octet: 03 05 07 and four zero octets is 32 - 7 = 25 bits, and 03 02 03 00 is
  // 8 - 3 = 5 bits.
  ServicesPermitted none;
  EXPECT_EQ(EncodeHex(none), kNoServices);

  // These cover the name with an identifier under 81, the other identifier alternative under 80
  // without a name, and a timestamp without a name. The timestamp holds just "2026", so its
  // characters are carried as text and need not form a complete time.
  const char* wires[] = {"30 07 16 01 41 81 02 01 02", "30 04 80 02 01 02",
                         "30 0A 81 02 01 02 18 04 32 30 32 36"};
  for (const char* wire : wires) ExpectRoundTrip<GlobalCallData>(wire);
  ExpectRoundTrip<CallLinkageData>("30 06 30 04 81 02 01 02");
  // Both members start with 0x30, so position alone tells the global data from the thread data
  // after it.
  ExpectRoundTrip<CallLinkageData>("30 0C 30 04 81 02 01 02 30 04 80 02 03 04");
  ExpectRoundTrip<CallLinkageDataList>("30 0C 30 04 30 02 80 00 30 04 30 02 81 00");
  ExpectRoundTrip<ServicesPermitted>(kNoServices);
  ExpectRoundTrip<ProgressIndicator>("30 06 0A 01 03 0A 01 00");
  // The bit string has three octets with 6 unused bits, so 18 bits. The next line leaves it out,
  // which is valid because the events are optional.
  ExpectRoundTrip<NetworkCapability>("30 09 0A 01 00 03 04 06 08 00 00");
  ExpectRoundTrip<NetworkCapability>("30 03 0A 01 04");
}

TEST(CallLinkage, DecodesTheConstructedIdentifierAndWritesItPrimitive) {
  GlobalCallData data;
  // A1 is the constructed form of 81 and wraps an ordinary OCTET STRING segment, 04 02 01 02. The
  // encoder writes the primitive form, so six content octets come back as four.
  ASSERT_EQ(DecodeInto(Hex("30 06 A1 04 04 02 01 02"), data).code, 0);
  ASSERT_EQ(data.globalCallLinkageID->choiceId,
            GlobalCallLinkageID::globallyUniqueCallLinkageIDCid);
  EXPECT_EQ(data.globalCallSwitchingSubDomainName, nullptr);
  EXPECT_EQ(data.callLinkageIDTimestamp, nullptr);
  EXPECT_EQ(EncodeHex(data), "30 04 81 02 01 02");

  NetworkCapability network;
  ASSERT_EQ(DecodeInto(Hex("30 09 0A 01 00 03 04 06 08 00 00"), network).code, 0);
  ASSERT_NE(network.eventsProvided, nullptr);
  // Bit 0 is the highest bit of the first octet, so 0x08 sets bit 4, the one named delivered.
  EXPECT_TRUE(network.eventsProvided->GetBit(NetworkCapabilityBits::delivered));
}

TEST(CallLinkage, FailWithTheirCodesAndTexts) {
  const char* length = "ERROR - Length discrepancy on sequence.";
  // A foreign tag gives different errors depending on where it stands. For NetworkCapability, an
  // INTEGER in place of the mandatory networkType reports the missing element (-111). After
  // networkType it merely fails to match the optional events, stays unread, and gives the length
  // text (-112).
  ExpectFailures({
      {"ThreadLinkageID 0x82", DecodeHex<ThreadData>, "30 03 82 01 00", -105,
       "ERROR - SEQUENCE is missing non-optional elmt 'threadLinkageID'."},
      {"name then no identifier", DecodeHex<GlobalCallData>, "30 06 16 01 41 82 01 00", -102,
       "ERROR - SEQUENCE is missing non-optional elmt 'globalCallLinkageID'."},
      {"linkage one octet too long", DecodeHex<CallLinkageData>,
       "30 0D 30 04 81 02 01 02 30 04 80 02 03 04 00", -109, length},
      {"linkage without global data", DecodeHex<CallLinkageData>, "30 02 80 00", -108,
       "ERROR - SEQUENCE is missing non-optional elmt 'globalCallData'."},
      {"network capability wrong member", DecodeHex<NetworkCapability>, "30 06 0A 01 04 02 01 00",
       -112, length},
      {"network capability without type", DecodeHex<NetworkCapability>, "30 03 02 01 04", -111,
       "ERROR - SEQUENCE is missing non-optional elmt 'networkType'."},
      {"progress without description", DecodeHex<ProgressIndicator>, "30 06 0A 01 03 02 01 00",
       -115, "ERROR - SEQUENCE is missing non-optional elmt 'progressDescription'."},
      {"services: three of five", DecodeHex<ServicesPermitted>,
       "30 13 03 05 07 00 00 00 00 03 02 03 00 03 02 06 00 02 01 00", -121,
       "ERROR - SEQUENCE is missing non-optional elmt 'routeingServices'."},
      {"services wrong tag", DecodeHex<ServicesPermitted>, "31 00", -124,
       "ServicesPermitted::BDec: ERROR - wrong tag"},
      {"list with the new linkage only", DecodeHex<CallLinkageDataList>,
       "30 09 30 04 30 02 80 00 02 01 00", -126,
       "ERROR - SEQUENCE is missing non-optional elmt 'oldCallLinkageData'."},
      {"GlobalCallData wrong tag", DecodeHex<GlobalCallData>, "31 00", -104,
       "GlobalCallData::BDec: ERROR - wrong tag"},
  });
  // The mandatory identifier is absent here too, but no further tag follows the name. The row
  // "name then no identifier" has a foreign tag at that point and gets -102, while this input
  // fails earlier, while reading a tag.
  DecodeResult end = DecodeHex<GlobalCallData>("30 03 16 01 41");
  EXPECT_NE(end.code, 0);
  EXPECT_GT(end.code, -100);  // the tag read of the runtime fails: the input ends there
}

// Returns a new heap object on each call, so two fields never share one DeviceID. The caller hands
// it to a record field. For "123" the value encodes as 30 05 80 03 31 32 33.
DeviceID* NewDialingNumber(const char* digits) {
  auto* id = new DeviceID;
  id->deviceIdentifier = new DeviceIDChoice;
  id->deviceIdentifier->choiceId = DeviceIDChoice::dialingNumberCid;
  id->deviceIdentifier->dialingNumber = new AsnOcts(digits);
  return id;
}

TEST(CallDetailRecord, EncodesTheExamplesExactly) {
  NodeNumber node;
  node.area1 = new AsnInt(5);
  EXPECT_EQ(EncodeHex(node), "30 03 81 01 05");

  CDRInformationItem item;
  item.recordCreationTime.Assign("20261218124400Z");
  EXPECT_EQ(EncodeHex(item), "30 11 18 0F 32 30 32 36 31 32 31 38 31 32 34 34 30 30 5A");
  // The fields are assigned in a different order from the one they are written in: the octets run
  // creation time, A2 charged device, 91 category, B3 operator device. The same DeviceID also
  // appears in two forms. Under A0 the alternative's tag replaces its 0x30, while B3 wraps the
  // complete value and keeps the 0x30. The length is 17 + 9 + 3 + 9 = 38, or 0x26.
  item.operatorDevice = NewDialingNumber("123");
  item.chargedDevice = new ChargedDevice;
  // The first alternative, operator (its constant's name waits on the compiler, item 2).
  item.chargedDevice->choiceId = ChargedDevice::operatorCid;
  item.chargedDevice->operator1 = NewDialingNumber("123");
  item.deviceCategory = new DeviceCategory(DeviceCategory::station);
  EXPECT_EQ(EncodeHex(item),
            "30 26 18 0F 32 30 32 36 31 32 31 38 31 32 34 34 30 30 5A "
            "A2 07 A0 05 80 03 31 32 33 91 01 05 B3 07 30 05 80 03 31 32 33");

  // The first entry is the smallest valid item, the creation time alone; the second puts an
  // optional integer in front of it. In the third, AC takes the place of the 0x30 that a
  // standalone ChargingInfo starts with.
  const char* wires[] = {
      "30 11 18 0F 32 30 32 36 31 32 31 38 31 32 34 34 30 30 5A",
      "30 14 02 01 07 18 0F 32 30 32 36 31 32 31 38 31 32 34 34 30 30 5A",
      ("30 24 18 0F 32 30 32 36 31 32 31 38 31 32 34 34 30 30 5A 61 02 87 00 6B 03 80 01 05 "
       "AC 05 A0 00 0A 01 00 92 01 07"),
      "30 1B 18 0F 32 30 32 36 31 32 31 38 31 32 34 34 30 30 5A 80 02 02 80 A1 04 03 02 02 80",
  };
  for (const char* wire : wires) ExpectRoundTrip<CDRInformationItem>(wire);
  ExpectRoundTrip<NodeNumber>("30 00");
  ExpectRoundTrip<CDRTimePeriod>("30 06 18 01 31 18 01 32");
  // As with the linkage timestamp, the two-character time "12" is accepted, which keeps the list
  // example short.
  ExpectRoundTrip<AsnList<CDRInformationItem>>("30 06 30 04 18 02 31 32");
}

TEST(CallDetailRecord, FailWithTheirCodesAndTexts) {
  const char* length = "ERROR - Length discrepancy on sequence.";
  // Two rows depend on tagging and order. B3 must contain a full DeviceID, so 80 directly inside
  // it is an unexpected tag. Optional members are tried once in sequence, so when 8B follows AC
  // its place has already passed, and its octets remain as a length discrepancy.
  ExpectFailures({
      {"ChargedDevice 0x30", DecodeHex<ChargedDevice>, "30 00", -100,
       "ERROR - unexpected tag in CHOICE"},
      {"NodeNumber wrong tag", DecodeHex<NodeNumber>, "31 00", -102,
       "NodeNumber::BDec: ERROR - wrong tag"},
      {"item without creation time", DecodeHex<CDRInformationItem>, "30 04 61 02 87 00", -103,
       "ERROR - SEQUENCE is missing non-optional elmt 'recordCreationTime'."},
      {"operatorDevice without its 0x30", DecodeHex<CDRInformationItem>,
       "30 0B 18 02 31 32 B3 05 80 03 31 32 33", -104, "Unexpected Tag"},
      {"chargingInfo before billingID", DecodeHex<CDRInformationItem>,
       "30 0E 18 02 31 32 AC 05 A0 00 0A 01 00 8B 01 00", -105, length},
      {"period with the beginning only", DecodeHex<CDRTimePeriod>, "30 06 18 01 31 02 01 00", -108,
       "ERROR - SEQUENCE is missing non-optional elmt 'endOfCDR'."},
      {"period without beginning", DecodeHex<CDRTimePeriod>, "30 03 02 01 00", -107,
       "ERROR - SEQUENCE is missing non-optional elmt 'beginningOfCDR'."},
      {"record list wrong tag", DecodeHex<AsnList<CDRInformationItem>>, "31 00", -54, ""},
  });
}

TEST(CSTACommonArguments, CodesItsPrivateData) {
  CSTACommonArguments none;
  EXPECT_EQ(EncodeHex(none), "7E 00");
  ExpectRoundTrip<CSTACommonArguments>("7E 00");
  std::string text = PrintText(none);
  // With no member present there is nothing to separate, so a comma would mean that an absent
  // member had left its separator behind.
  EXPECT_EQ(text.find(','), std::string::npos) << text;

  // The nesting is 7E for the arguments, A1 for the list in place of its 0x30, E1 for
  // comPrivateData, then the manufacturer's object identifier and an OCTET STRING of length zero.
  const char* vendor = "7E 0E A1 0C E1 0A 06 06 2B 0C 02 88 53 0F 04 00";
  CSTACommonArguments args;
  DecodeResult d = DecodeInto(Hex(vendor), args);
  ASSERT_EQ(d.code, 0) << d.errorText;
  ASSERT_NE(args.privateData, nullptr);
  ASSERT_EQ(args.privateData->Count(), 1);
  const CSTAPrivateData* first = (*args.privateData)[0];
  ASSERT_EQ(first->choiceId, CSTAPrivateData::private1Cid);
  ASSERT_EQ(first->private1->choiceId, PrivateDataChoice::comPrivateDataCid);
  const auto& pn = first->private1->comPrivateData->pnPrivateData;
  // Empty private octets still select the list alternative and create a list with no elements, so
  // code reading it finds a count of 0 rather than a null pointer.
  EXPECT_EQ(pn.Length(), 0u);
  EXPECT_EQ(pn.choiceId, korvane::privdata::OfficePrivateData::PrivateDataListCid);
  ASSERT_TRUE(pn.officePrivateDataElementList);
  EXPECT_EQ(pn.officePrivateDataElementList->Count(), 0);
  // Indexes start at 0, and one past the end yields null instead of failing.
  EXPECT_EQ((*args.privateData)[1], nullptr);
  ExpectRoundTrip<CSTACommonArguments>(vendor);
  ExpectRoundTrip<CSTACommonArguments>("7E 0E A1 0C E1 0A 06 06 2B 0C 02 81 01 0F 04 00");

  auto source = std::make_unique<CSTACommonArguments>();
  ASSERT_EQ(DecodeInto(Hex(vendor), *source).code, 0);
  CSTACommonArguments target;
  // This uses assignment, not the copy constructor, on an object that already exists. Destroying
  // the source before printing and encoding proves that the target holds its own copy of the
  // nested list.
  target = *source;
  source.reset();
  EXPECT_FALSE(PrintText(target).empty());
  EXPECT_EQ(EncodeHex(target), ToHex(Hex(vendor).data(), Hex(vendor).size()));

  AsnList<CSTAPrivateData> two(*target.privateData);
  two.AppendCopy(two[0]);
  // Index 2 is out of range for two elements, so nothing is removed. The result equals the
  // argument both here and in the successful removal below, so Count, not the return value, shows
  // whether an element went away.
  EXPECT_EQ(two.RemoveAt(2), 2);
  EXPECT_EQ(two.Count(), 2);
  EXPECT_EQ(two.RemoveAt(0), 0);
  EXPECT_EQ(two.Count(), 1);
  AsnList<CSTAPrivateData> empty;
  EXPECT_EQ(empty[0], nullptr);

  CSTAPrivateData plain;
  ASSERT_EQ(DecodeInto(Hex("04 02 41 42"), plain).code, 0);
  ASSERT_EQ(plain.choiceId, CSTAPrivateData::stringCid);
  EXPECT_EQ(plain.string->View(), "AB");
}

// The common arguments carry the security record under [0] in place of its own 0x30.
TEST(CSTACommonArguments, CarryTheSecurityRecordUnderItsContextTag) {
  CSTACommonArguments args;
  args.security = new CSTASecurityData;
  // The trailing 05 00 is the NULL of the chosen SecurityInfo alternative. The 05 before it is the
  // sequence number under 80.
  args.security->messageSequenceNumber = new AsnInt(5);
  args.security->securityInfo = new SecurityInfo;
  args.security->securityInfo->choiceId = SecurityInfo::privateCid;
  args.security->securityInfo->private1 = new AsnNull;
  EXPECT_EQ(EncodeHex(args), "7E 07 A0 05 80 01 05 05 00");
  ExpectRoundTrip<CSTACommonArguments>("7E 07 A0 05 80 01 05 05 00");
}

TEST(CSTACommonArguments, CodesTheCapabilityPrivateData) {
  PrivateDataChoice cap;
  cap.choiceId = PrivateDataChoice::capPrivateDataCid;
  cap.capPrivateData = new PrivateDataChoiceSeq1;
  cap.capPrivateData->manufacturer.Assign("M");
  cap.capPrivateData->category = new CapCategory;
  cap.capPrivateData->category->choiceId = CapCategory::iOServicesServCid;
  cap.capPrivateData->category->iOServicesServ = new IOServicesServPrivParams;
  cap.capPrivateData->category->iOServicesServ->localIdMode = new AsnBool(true);
  EXPECT_EQ(EncodeHex(cap), "BC 08 04 01 4D B0 03 84 01 FF");
  std::string text = PrintText(cap);
  EXPECT_NE(text.find("localIdMode"), std::string::npos) << text;
  EXPECT_EQ(text.find("\n,"), std::string::npos) << text;  // no line holding only ","
  // localIdMode is written under 84, after the members under 80 and 81 that are absent here. The
  // first member printed must not start with a separator meant for them.
  EXPECT_EQ(PrintText(*cap.capPrivateData->category->iOServicesServ).find("{ -- SEQUENCE -- \n,"),
            std::string::npos);
  ExpectRoundTrip<PrivateDataChoice>("BC 08 04 01 4D B0 03 84 01 FF");
  ExpectRoundTrip<IOServicesServPrivParams>("30 00");
  IOServicesServPrivParams indefinite;
  // The first 80 is the indefinite length and the second is a member's tag. The last two zero
  // octets end the contents, while the zero before them is the value of 81. Encoding returns to a
  // definite length of 6.
  ASSERT_EQ(DecodeInto(Hex("30 80 80 01 01 81 01 00 00 00"), indefinite).code, 0);
  EXPECT_EQ(EncodeHex(indefinite), "30 06 80 01 01 81 01 00");
}

TEST(CSTACommonArguments, FailWithTheirCodesAndTexts) {
  const char* choice = "ERROR - unexpected tag in CHOICE";
  // An unknown category tag, B1, reports the missing 'category' rather than the CHOICE text,
  // because the enclosing sequence tests the tag before it enters the CHOICE. A list element has
  // no such test in front of it, so 30 there gives the CHOICE error.
  ExpectFailures({
      {"element with 0x30", DecodeHex<CSTACommonArguments>, "7E 04 A1 02 30 00", -112, choice},
      {"comPrivateData starts with 0x04", DecodeHex<CSTACommonArguments>, "7E 06 A1 04 E1 02 04 00",
       -100, "ERROR - SEQUENCE is missing non-optional elmt 'manufacturer'."},
      {"comPrivateData without octets", DecodeHex<CSTACommonArguments>,
       "7E 09 A1 07 E1 05 06 01 2B 02 00", -101,
       "ERROR - SEQUENCE is missing non-optional elmt 'pnPrivateData'."},
      {"capPrivateData ends after manufacturer", DecodeHex<PrivateDataChoice>,
       "BC 05 04 01 4D 02 00", -108, "ERROR - SEQUENCE is missing non-optional elmt 'category'."},
      {"category 0xB1", DecodeHex<PrivateDataChoice>, "BC 05 04 01 4D B1 00", -108,
       "ERROR - SEQUENCE is missing non-optional elmt 'category'."},
      {"PrivateDataChoice 0xE2", DecodeHex<PrivateDataChoice>, "E2 00", -111, choice},
      {"wrong tag", DecodeHex<CSTACommonArguments>, "30 00", -114,
       "CSTACommonArguments::BDec: ERROR - wrong tag"},
      {"private data list wrong tag", DecodeHex<AsnList<CSTAPrivateData>>, "31 00", -54, ""},
  });
}

}  // namespace
}  // namespace CSTA3V6
