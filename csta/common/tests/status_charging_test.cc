// Status reporting, charging and physical-device values: exact octets, decoding by
// position, and the failures with their codes.
#include <gtest/gtest.h>

#include <memory>

#include "csta_test_util.h"

namespace CSTA3V6 {
namespace {

using namespace korvane::csta::testing;  // NOLINT

// Covers the values for call state, monitoring, snapshots, charging and physical devices, in both
// directions and with malformed input. Expected octets are written out, so a change of tag, member
// order or bit count shows up as a mismatch. Several tests feed constructed forms and expect
// primitive ones back, since decoding accepts more forms than encoding produces. Others destroy
// one of two copies and then use the survivor, which fails if nested objects are shared.
TEST(CallState, EncodesEachAlternative) {
  CallState established;
  established.choiceId = CallState::simpleCallStateCid;
  established.simpleCallState = new SimpleCallState(SimpleCallState::callEstablished);
  EXPECT_EQ(EncodeHex(established), "81 01 33");
  ExpectRoundTrip<CallState>("81 01 33");
  ExpectRoundTrip<CallState>("82 00");
  ExpectRoundTrip<CallState>("A0 00");
  // A0 takes the place of the list's own 0x30, and each element carries the tag 4E. The line
  // before shows that an empty list is valid.
  ExpectRoundTrip<CallState>("A0 06 4E 01 03 4E 01 04");
}

TEST(MonitorFilter, EncodesOnlyItsPresentMembers) {
  MonitorFilter filter;
  filter.callControl = new CallControlEvents;
  // The 18 bits need three octets with 6 unused, hence 80 04 06. The octet 04 is bit 5, counted
  // from the highest bit.
  filter.callControl->SetBit(CallControlEvents::established);
  EXPECT_EQ(EncodeHex(filter), "30 06 80 04 06 04 00 00");
  ExpectRoundTrip<MonitorFilter>("30 00");
  ExpectRoundTrip<MonitorFilter>("30 06 80 04 06 04 00 00");
  // Members are written by position, not by tag number: 88 comes before 83. The reverse order is
  // one of the failure rows below.
  ExpectRoundTrip<MonitorFilter>("30 09 88 03 05 00 00 83 02 05 00");

  MonitorFilter constructed;
  // A0 is the constructed form of 80 and holds a complete BIT STRING with its own tag 03. Encoding
  // drops that inner header, so eight content octets become six.
  ASSERT_EQ(DecodeInto(Hex("30 08 A0 06 03 04 06 04 00 00"), constructed).code, 0);
  EXPECT_EQ(EncodeHex(constructed), "30 06 80 04 06 04 00 00");

  MonitorFilter copy;
  copy = constructed;
  // The bit count, 24 - 6 = 18, has to be copied along with the octets, or the copy would encode a
  // different unused-bit count.
  EXPECT_EQ(copy.callControl->BitLen(), 18u);
}

TEST(MonitorCrossRefID, CarriesItsOwnTag) {
  MonitorCrossRefID id;
  id.Assign("\x01\x02", 2);
  EXPECT_EQ(EncodeHex(id), "55 02 01 02");
  ExpectRoundTrip<MonitorCrossRefID>("55 02 01 02");
  MonitorCrossRefID constructed;
  // 75 is 55 with the constructed bit set. Its two one-octet segments, 01 and 02, are joined into
  // one value.
  ASSERT_EQ(DecodeInto(Hex("75 06 04 01 01 04 01 02"), constructed).code, 0);
  EXPECT_EQ(EncodeHex(constructed), "55 02 01 02");
}

TEST(Snapshots, DecodeTheSharedTagByPosition) {
  SnapshotDeviceResponseInfo info;
  info.connectionIdentifier = new ConnectionID;
  info.connectionIdentifier->choiceId = ConnectionID::callIDCid;
  info.connectionIdentifier->callID = new AsnOcts("\x01\x02", 2);
  info.localCallState = new CallState;
  info.localCallState->choiceId = CallState::simpleCallStateCid;
  info.localCallState->simpleCallState = new SimpleCallState(51);
  EXPECT_EQ(EncodeHex(info), "30 09 6B 04 80 02 01 02 81 01 33");

  // A0 occurs twice with different meanings. After the connection it must be the call state, where
  // it selects the compound list. The next A0 is servicesPermitted, its tag replacing the 0x30 of
  // that record. Decoding by tag alone could not tell them apart.
  const char* twice =
      "30 26 6B 04 80 02 01 02 A0 03 4E 01 03 A0 19 03 05 07 00 00 00 00 "
      "03 02 03 00 03 02 06 00 03 03 07 00 00 03 03 04 00 00";
  SnapshotDeviceResponseInfo both;
  DecodeResult d = DecodeInto(Hex(twice), both);
  ASSERT_EQ(d.code, 0) << d.errorText;
  ASSERT_EQ(both.localCallState->choiceId, CallState::compoundCallStateCid);
  EXPECT_EQ(both.localCallState->compoundCallState->Count(), 1);
  ASSERT_NE(both.servicesPermitted, nullptr);
  ExpectRoundTrip<SnapshotDeviceResponseInfo>(twice);

  ExpectRoundTrip<SnapshotCallResponseInfo>(
      "30 18 63 07 30 05 80 03 31 32 33 6B 03 80 01 05 4E 01 03 A1 05 30 03 80 01 00");
  ExpectRoundTrip<AsnList<SnapshotCallResponseInfo>>("30 06 30 04 63 02 87 00");
  ExpectRoundTrip<DeviceMediaInfoListSeq>("30 08 04 01 07 30 03 02 01 01");
}

TEST(Snapshots, CopiesKeepTheirOwnLists) {
  auto source = std::make_unique<SnapshotCallResponseInfo>();
  ASSERT_EQ(DecodeInto(Hex("30 0B 63 02 87 00 A1 05 30 03 80 01 00"), *source).code, 0);
  // Here the copy is destroyed and the original is used afterwards. If both pointed to the same
  // list, the original would be left with freed memory.
  auto copy = std::make_unique<SnapshotCallResponseInfo>(*source);
  copy.reset();
  ASSERT_NE(source->mediaServiceInfoList, nullptr);
  EXPECT_EQ(source->mediaServiceInfoList->Count(), 1);
  EXPECT_EQ(EncodeHex(*source), "30 0B 63 02 87 00 A1 05 30 03 80 01 00");
}

TEST(StatusReporting, FailWithTheCodesOfTheirModule) {
  const char* length = "ERROR - Length discrepancy on sequence.";
  // The status types count their codes from -100 again, so these numbers repeat ones used by other
  // types. A missing list tag is the exception: the list template reports -54 whatever its element
  // type.
  ExpectFailures({
      {"MonitorCrossRefID 0x04", DecodeHex<MonitorCrossRefID>, "04 01 00", -100,
       "MonitorCrossRefID::BDec: ERROR - wrong tag"},
      {"CallMediaInfoListSeq without type", DecodeHex<CallMediaInfoListSeq>, "30 03 81 01 00", -101,
       "ERROR - SEQUENCE is missing non-optional elmt 'mediaServiceType'."},
      {"DeviceMediaInfoListSeq with 0x83", DecodeHex<DeviceMediaInfoListSeq>, "30 03 83 01 00",
       -104, length},
      {"CallState 0x83", DecodeHex<CallState>, "83 00", -106, "ERROR - unexpected tag in CHOICE"},
      {"snapshot starting with a call state", DecodeHex<SnapshotDeviceResponseInfo>,
       "30 03 81 01 33", -107,
       "ERROR - SEQUENCE is missing non-optional elmt 'connectionIdentifier'."},
      {"snapshot without call state", DecodeHex<SnapshotDeviceResponseInfo>,
       "30 09 6B 03 80 01 05 04 01 00", -108,
       "ERROR - SEQUENCE is missing non-optional elmt 'localCallState'."},
      {"call snapshot without device", DecodeHex<SnapshotCallResponseInfo>, "30 05 6B 03 80 01 05",
       -111, "ERROR - SEQUENCE is missing non-optional elmt 'deviceOnCall'."},
      {"filter out of order", DecodeHex<MonitorFilter>, "30 0A 83 02 05 00 88 03 05 00 00", -114,
       length},
      {"filter wrong tag", DecodeHex<MonitorFilter>, "31 00", -115,
       "MonitorFilter::BDec: ERROR - wrong tag"},
      {"snapshot list wrong tag", DecodeHex<AsnList<SnapshotDeviceResponseInfo>>, "31 00", -54, ""},
  });
}

TEST(ChargingInfo, EncodesTheChosenUnitsWithoutATagOfTheirOwn) {
  ChargingInfo info;
  info.numberUnits = new NumberUnits;
  info.numberUnits->choiceId = NumberUnits::numberOfChargeUnitsCid;
  info.numberUnits->numberOfChargeUnits = new AsnList<NumberOfChargingUnitsSeq>;
  // Append adds an element and returns a pointer to it, so the count can be set in place. The
  // chosen alternative, A0, stands directly in the record, with no further tag for NumberUnits.
  info.numberUnits->numberOfChargeUnits->Append()->chargingUnits = 5;
  info.typeOfChargingInfo = ChargingInfoEnum::total;
  EXPECT_EQ(EncodeHex(info), "30 0A A0 05 30 03 02 01 05 0A 01 01");
  ExpectRoundTrip<ChargingInfo>("30 0A A0 05 30 03 02 01 05 0A 01 01");
  // The second alternative holds a currency record under A1: the text "EU", the amount 0x64 = 100
  // and the multiplier 3. The final 0A 01 00 lies outside A1 and is the type of charging
  // information.
  ExpectRoundTrip<ChargingInfo>("30 0F A1 0A 04 02 45 55 02 01 64 0A 01 03 0A 01 00");
  ExpectRoundTrip<NumberUnits>("A0 00");

  NumberOfCurrencyUnits constructed;
  // 24 is the constructed OCTET STRING tag. Its segments "E" and "U" are joined, so the field
  // reads as if it had been sent in one piece.
  ASSERT_EQ(DecodeInto(Hex("30 0E 24 06 04 01 45 04 01 55 02 01 64 0A 01 03"), constructed).code,
            0);
  EXPECT_EQ(constructed.currencyType.View(), "EU");

  auto source = std::make_unique<NumberUnits>();
  ASSERT_EQ(DecodeInto(Hex("A0 05 30 03 02 01 05"), *source).code, 0);
  auto copy = std::make_unique<NumberUnits>(*source);
  copy.reset();
  EXPECT_EQ(EncodeHex(*source), "A0 05 30 03 02 01 05");
}

TEST(PhysicalDeviceValues, EncodeTheirAlternativesAndMembers) {
  Volume volume;
  volume.choiceId = Volume::volIncCid;
  volume.volInc = new VolInc(VolInc::decrement);
  // The alternatives are told apart by their universal tags: 0A is the step, here decrement = 1,
  // and 02 is an absolute INTEGER, 0x32 = 50 below.
  EXPECT_EQ(EncodeHex(volume), "0A 01 01");
  ExpectRoundTrip<Volume>("02 01 32");
  ExpectRoundTrip<MicrophoneGain1>("0A 01 00");
  // Three bit strings follow one another with the same tag 03, so position decides which is which.
  // The first two have 8 - 3 = 5 bits and the third has 8 - 6 = 2.
  ExpectRoundTrip<AuditoryApparatusListSeq>(
      "30 15 04 01 41 0A 01 01 03 02 03 80 03 02 03 40 03 02 06 80 04 01 42");
  ExpectRoundTrip<AsnList<AuditoryApparatusListSeq>>("30 00");
  // The bit counts are already fixed when the record is constructed, before any bit is set or any
  // input decoded.
  AuditoryApparatusListSeq fresh;
  EXPECT_EQ(fresh.speaker.BitLen(), 5u);
  EXPECT_EQ(fresh.hookswitch.BitLen(), 2u);
}

TEST(ChargingAndPhysicalDevice, FailWithTheirCodesAndTexts) {
  const char* choice = "ERROR - unexpected tag in CHOICE";
  const char* length = "ERROR - Length discrepancy on sequence.";
  // Two series of codes overlap here: -104 is both a currency without an amount and an apparatus
  // without a hookswitch. Swapping mandatory members reports the first one as missing, unlike
  // swapped optional members, which give the length text. A0 00 is a valid NumberUnits but not a
  // ChargingInfo, which needs its 0x30 when it stands alone.
  ExpectFailures({
      {"units without count", DecodeHex<NumberOfChargingUnitsSeq>, "30 02 04 00", -100,
       "ERROR - SEQUENCE is missing non-optional elmt 'chargingUnits'."},
      {"units too long", DecodeHex<NumberOfChargingUnitsSeq>, "30 05 02 01 05 05 00", -101, length},
      {"units wrong tag", DecodeHex<NumberOfChargingUnitsSeq>, "31 03 02 01 05", -102,
       "NumberOfChargingUnitsSeq::BDec: ERROR - wrong tag"},
      {"currency without amount", DecodeHex<NumberOfCurrencyUnits>, "30 05 04 00 0A 01 03", -104,
       "ERROR - SEQUENCE is missing non-optional elmt 'currencyAmount'."},
      {"currency without multiplier", DecodeHex<NumberOfCurrencyUnits>,
       "30 07 04 00 02 01 05 02 00", -105,
       "ERROR - SEQUENCE is missing non-optional elmt 'currencyMultiplier'."},
      {"NumberUnits 0xA2", DecodeHex<NumberUnits>, "A2 00", -108, choice},
      {"charging info reversed", DecodeHex<ChargingInfo>, "30 05 0A 01 01 A0 00", -109,
       "ERROR - SEQUENCE is missing non-optional elmt 'numberUnits'."},
      {"charging info without type", DecodeHex<ChargingInfo>, "30 05 A0 00 02 01 01", -110,
       "ERROR - SEQUENCE is missing non-optional elmt 'typeOfChargingInfo'."},
      {"charging info wrong tag", DecodeHex<ChargingInfo>, "A0 00", -112,
       "ChargingInfo::BDec: ERROR - wrong tag"},
      {"apparatus without hookswitch", DecodeHex<AuditoryApparatusListSeq>,
       "30 11 04 01 41 0A 01 01 03 02 03 80 03 02 03 40 04 01 42", -104,
       "ERROR - SEQUENCE is missing non-optional elmt 'hookswitch'."},
      {"apparatus wrong tag", DecodeHex<AuditoryApparatusListSeq>, "31 00", -107,
       "AuditoryApparatusListSeq::BDec: ERROR - wrong tag"},
      {"MicrophoneGain1 0x01", DecodeHex<MicrophoneGain1>, "01 01 00", -108, choice},
      {"Volume 0x01", DecodeHex<Volume>, "01 01 00", -109, choice},
      {"apparatus list wrong tag", DecodeHex<AsnList<AuditoryApparatusListSeq>>, "31 00", -54, ""},
  });
}

}  // namespace
}  // namespace CSTA3V6
