// The capability record of a switching function, about 2 kB with every member and every
// capability list present: decoded, copied, assigned and encoded again it gives the same
// octets. Every list class copies deeply, reuses, creates and releases its members.
#include "korvane/csta_capabilities_testing/capability_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "korvane/codec_testing/decode.h"
#include "korvane/gen/csta_capability_lists.h"
#include "korvane/gen/csta_device_information.h"
#include "korvane/gen/csta_switching_function_caps.h"

namespace korvane::csta::test {

using namespace korvane::testing;  // NOLINT: the test helpers are the vocabulary here
namespace {

// Position i is the number of bit strings in inner list i, so the order must follow the members of
// LogDevServList. The numbers match the full lists in the cases table below: 25 for
// CallControlServList, 5 for CallAssociatedServList, 19 for LogicalServList.
const std::initializer_list<int> kLogDevServ = {25, 5, 19, 2, 13, 7, 12};
const std::initializer_list<int> kLogDevEvts = {18, 5, 14, 2, 7};

TEST(SwitchingFunctionCapsResult, FullRecordRoundTripsThroughDecodeCopyAndAssign) {
  const Octets record = FullCapabilityRecord();
  // A floor on the size: a record builder that dropped optional members could still pass the round
  // trips below, just with fewer octets.
  EXPECT_GE(record.size(), 1900u);
  auto decoded = std::make_unique<CSTA3V6::GetSwitchingFunctionCapsResult>();
  DecodeResult outcome = DecodeForTest(*decoded, record);
  ASSERT_EQ(outcome.code, 0) << outcome.errorText;
  EXPECT_FALSE(outcome.readError);
  EXPECT_EQ(ToHex(Encode(*decoded)), ToHex(record));

  CSTA3V6::GetSwitchingFunctionCapsResult copy(*decoded);
  CSTA3V6::GetSwitchingFunctionCapsResult assigned;
  // Decoding stops inside maxLengthParameters, where a NULL (05 00) stands in place of the first
  // integer. The assignment that follows must therefore overwrite members already filled and
  // create those the decoder did not reach.
  ASSERT_EQ(DecodeForTest(assigned, Hex("30 1C 16 00 16 00 03 01 00 03 01 00 03 01 00 03 01 00 "
                                        "03 01 00 0A 01 00 0A 01 00 30 02 05 00"))
                .code,
            -159);  // a partly decoded value is a fine destination as well
  assigned = *decoded;
  decoded.reset();  // the copies own everything they hold
  EXPECT_EQ(ToHex(Encode(copy)), ToHex(record));
  EXPECT_EQ(ToHex(Encode(assigned)), ToHex(record));
  const std::string text = PrintText(assigned);
  EXPECT_NE(text.find("deviceCaosChanged = "), std::string::npos);
  EXPECT_NE(text.find("statusReportingServList"), std::string::npos);

  CSTA3V6::GetSwitchingFunctionCapsResult empty;
  assigned = empty;  // every optional member is released
  EXPECT_EQ(assigned.servEvtsList, nullptr);
  EXPECT_EQ(assigned.maxLengthParameters, nullptr);
}

TEST(SwitchingFunctionCapsResult, MandatoryMembersOnly) {
  CSTA3V6::GetSwitchingFunctionCapsResult result;
  result.switchingSubDomainName.Assign("SW");
  result.manufacturerName.Assign("K");
  result.ignoreUnsupportedParameters = 0;
  result.connectionView = 1;
  // The record takes ownership of this object, so the test does not delete it.
  result.maxLengthParameters = new CSTA3V6::MaxLengthParameters;
  for (korvane::asn1::AsnInt* v :
       {&result.maxLengthParameters->accountInfo, &result.maxLengthParameters->authCode,
        &result.maxLengthParameters->agentID, &result.maxLengthParameters->agentPassword,
        &result.maxLengthParameters->callIDInConnectionID,
        &result.maxLengthParameters->correlatorData, &result.maxLengthParameters->privateData,
        &result.maxLengthParameters->deviceIdentifiers, &result.maxLengthParameters->userData,
        &result.maxLengthParameters->buttonLabel, &result.maxLengthParameters->lampLabel,
        &result.maxLengthParameters->charactersToSend}) {
    *v = 0;
  }
  // The five elements with tag 03 are bit strings the test leaves unset; they go out at full width
  // with zero bits. For example, 03 05 01 00 00 00 00 has four data octets less one unused bit, so
  // 31 bits. The content is 37 octets up to connectionView plus 38 for the twelve zero limits and
  // their header: 75, or 4B hex.
  const std::string expected =
      "30 4B 16 02 53 57 16 01 4B 03 02 06 00 03 05 01 00 00 00 00 03 03 01 00 00 03 02 06 00 "
      "03 02 02 00 0A 01 00 0A 01 01 30 24" +
      std::string(
          " 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00 02 01 00 "
          "02 01 00 02 01 00 02 01 00 02 01 00");
  EXPECT_EQ(ToHex(Encode(result)), ToHex(Hex(expected)));
  CSTA3V6::GetSwitchingFunctionCapsResult decoded;
  ASSERT_EQ(DecodeForTest(decoded, Hex(expected)).code, 0);
  EXPECT_EQ(ToHex(Encode(decoded)), ToHex(Hex(expected)));
  // Printed: the eight leading members, connectionView and maxLengthParameters.
  const std::string text = PrintText(decoded);
  int members = 0;
  for (const char* name :
       {"switchingSubDomainName", "manufacturerName", "profiles", "deviceIDFormat",
        "swDomainFeatures", "swAppearanceAddressability", "swAppearanceTypes",
        "ignoreUnsupportedParameters", "connectionView", "maxLengthParameters"}) {
    // The line break and exactly four blanks tie a match to a member of the record itself, since
    // the members of a nested list are indented further. A hit adds 1, a miss 0.
    members += text.find(std::string("\n    ") + name) != std::string::npos;
  }
  EXPECT_EQ(members, 10) << text;
  EXPECT_EQ(text.find("servEvtsList"), std::string::npos);
}

TEST(SwitchingFunctionCapsResult, WithoutItsLengthLimitsARecordDoesNotEncode) {
  // A record built in memory must have maxLengthParameters; without it the encoder reports
  // the buffer's write error instead of writing a record that no peer could decode.
  CSTA3V6::GetSwitchingFunctionCapsResult result;
  result.ignoreUnsupportedParameters = 0;
  result.connectionView = 0;
  EXPECT_TRUE(Encode(result).empty());
}

// What one list class must do: copy deeply from a full value into an empty, a partly
// filled and an equal destination, and release what the source lacks.
struct ListCase {
  const char* name;
  Octets full;     // every member present
  Octets partial;  // another value of the same type
  // Takes the case as an argument instead of capturing it, so the function holds no reference to a
  // ListCase that has since been moved.
  std::function<void(const ListCase&)> run;
};

// Binds T inside a function object, so that unrelated list classes fit into one array. The ASSERT
// macros need a function returning void and leave only that function: a failure ends this case,
// and the loop over the cases goes on.
template <typename T>
ListCase Of(const char* name, Octets full, Octets partial) {
  return {name, std::move(full), std::move(partial), [](const ListCase& c) {
            auto source = std::make_unique<T>();
            ASSERT_EQ(DecodeForTest(*source, c.full).code, 0);
            // Settles that decoding and encoding agree before anything is copied, so a later
            // difference points to the copying.
            ASSERT_EQ(ToHex(Encode(*source)), ToHex(c.full));
            T copied(*source);
            T reused;
            ASSERT_EQ(DecodeForTest(reused, c.partial).code, 0);
            // The destination holds only what the partial value had. With BitMembers(25, 20),
            // members 20 to 24 exist and are overwritten, while 0 to 19 must be created.
            reused = *source;
            T same(*source);
            same = *source;
            const T& self = same;
            // Self-assignment must keep the value; an operator that released its members before
            // reading them would lose it here.
            same = self;
            // The source goes before the copies are encoded, so a member shared with it instead of
            // copied would no longer be there to read.
            source.reset();
            EXPECT_EQ(ToHex(Encode(copied)), ToHex(c.full));
            EXPECT_EQ(ToHex(Encode(reused)), ToHex(c.full));
            EXPECT_EQ(ToHex(Encode(same)), ToHex(c.full));
            // Compared with the encoding of an empty T and not with 30 00, because a class with
            // mandatory members still writes them: an empty CapExchangeServList keeps its NULL.
            const T empty;
            reused = empty;
            EXPECT_EQ(ToHex(Encode(reused)), ToHex(Encode(empty)));
          }};
}
// Rows give only the content; the macro adds the SEQUENCE header 30 and the length. Commas within
// parentheses do not split macro arguments, so ListMembers({1, 0, 4}) arrives as one.
#define LIST(T, full, partial) Of<CSTA3V6::T>(#T, Tlv(0x30, full), Tlv(0x30, partial))

TEST(CapabilityLists, EveryListCopiesDeeplyAndReleases) {
  // The partial value is a tail, a head or nothing: BitMembers(25, 20) keeps the last five
  // members, BitMembers(3) the first three, Octets{} none. Where members are mandatory, as in
  // SnapshotServList and MaxLengthParameters, it has them all with other contents.
  const ListCase cases[] = {
      LIST(CallControlServList, BitMembers(25), BitMembers(25, 20)),
      LIST(CallControlEvtsList, BitMembers(18), BitMembers(3)),
      LIST(CallAssociatedServList, BitMembers(5), BitMembers(5, 4)),
      LIST(CallAssociatedEvtsList, BitMembers(5), Octets{}),
      LIST(MediaServList, BitMembers(2), BitMembers(1)),
      LIST(MediaEvtsList, BitMembers(2), BitMembers(2, 1)),
      LIST(LogicalServList, BitMembers(19), BitMembers(19, 10)),
      LIST(LogicalEvtsList, BitMembers(14), BitMembers(2)),
      LIST(IOServicesServList, BitMembers(13), BitMembers(13, 12)),
      LIST(DataCollectionServList, BitMembers(7), BitMembers(7, 3)),
      LIST(VoiceUnitServList, BitMembers(12), BitMembers(1)),
      LIST(VoiceUnitEvtsList, BitMembers(7), BitMembers(7, 6)),
      LIST(LogDevServList, ListMembers(kLogDevServ), ListMembers({0, 3, 0, 0, 0, 0, 1})),
      LIST(LogDevEvtsList, ListMembers(kLogDevEvts), ListMembers({1, 0, 4})),
      LIST(CapExchangeServList, CapExchangeContent(), Hex("81 01 00 05 00")),
      LIST(SystemStatusServList, BitMembers(8), BitMembers(8, 7)),
      LIST(MonitoringServList, BitMembers(3), BitMembers(1)),
      LIST(SnapshotServList, BitMembers(4), Hex("80 01 00 81 01 00 82 01 00 83 01 00")),
      LIST(RouteingServList, BitMembers(9), BitMembers(9, 5)),
      LIST(PhysDevServList, BitMembers(23), BitMembers(23, 22)),
      LIST(PhysDevEvtsList, BitMembers(11), BitMembers(4)),
      LIST(DeviceMaintEvtsList, BitMembers(3), BitMembers(3, 2)),
      LIST(CDRServList, BitMembers(5), BitMembers(2)),
      LIST(VendorSpecificServList, BitMembers(5), BitMembers(5, 4)),
      LIST(VendorSpecificEvtsList, BitMembers(1), Octets{}),
      LIST(MaxLengthParameters, Integers(12, 1), Integers(12, 50)),
      LIST(FilterThreshold, Integers(145, 3), Integers(145, 9)),
      LIST(MediaServiceCapsListSeq, Hex("0A 01 00 02 01 03 04 02 61 62 03 03 06 FF C0 01 01 FF"),
           Hex("0A 01 01 01 01 00")),
      LIST(ServEvtsList, ServEvtsContent(), Tlv(0xB7, Hex("A2 00"))),
      LIST(StatusReportingServList, Cat({Tlv(0xA0, BitMembers(3)), Tlv(0xA2, BitMembers(8))}),
           Tlv(0xA1, BitMembers(4))),
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.run(c);
  }
}

TEST(CapabilityLists, MediaServiceCapsListRemovesAndEncodes) {
  korvane::asn1::AsnList<CSTA3V6::MediaServiceCapsListSeq> list;
  EXPECT_EQ(ToHex(Encode(list)), "30 00");
  list.RemoveAt(0);  // nothing to remove
  for (int type : {1, 2, 3}) {
    CSTA3V6::MediaServiceCapsListSeq* entry = list.Append();
    entry->mediaServiceType = type;
    entry->mediaStreamIDSupported = false;
  }
  // Valid positions are 0 to 2 here; an index past the end or below zero leaves the list as it is.
  list.RemoveAt(5);
  list.RemoveAt(-1);
  EXPECT_EQ(list.Count(), 3);
  // The later entries move down, leaving types 2 and 3. Each entry takes 8 octets with its header,
  // so the list length is 16, or 10 hex.
  list.RemoveAt(0);
  EXPECT_EQ(ToHex(Encode(list)), "30 10 30 06 0A 01 02 01 01 00 30 06 0A 01 03 01 01 00");
  list.RemoveAt(1);
  list.RemoveAt(0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(ToHex(Encode(list)), "30 00");
  // 31 is the tag of a SET, not of a SEQUENCE. The list template reports its code without any
  // text, whereas CallControlServList also writes a wrong tag message.
  DecodeResult wrong = DecodeForTest(list, Hex("31 00"));
  EXPECT_EQ(wrong.code, -54);
  EXPECT_EQ(wrong.errorText, "");
}

}  // namespace
}  // namespace korvane::csta::test
