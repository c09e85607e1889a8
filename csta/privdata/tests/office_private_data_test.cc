// The private-data octets: the frame or element walk, the pack buffer, and the
// BER content codec that `pnPrivateData` uses.
#include <gtest/gtest.h>

#include "korvane/asn1/ber.h"
#include "korvane/testing/case_name.h"
#include "privdata_test_util.h"

namespace korvane::privdata {
namespace {

using testing::Hex;
using P = OfficePrivateData;

struct WalkCase {
  const char* name;
  const char* octets;
  std::uint32_t choiceId;
  int elements;         // for PrivateDataListCid
  const char* unread;   // the octets after the last element the walk took
  const char* rebuilt;  // packed from the structured form; nullptr: the same octets
};

class PrivateDataRoundTrip : public ::testing::TestWithParam<WalkCase> {};

// Unchanged, a decoded value encodes back to the octets it came from, every octet that
// the structure does not explain included; once changed, it is rebuilt.
TEST_P(PrivateDataRoundTrip, DecodesAndEncodesBack) {
  const WalkCase& c = GetParam();
  const P value = testing::Decode(c.octets);
  EXPECT_EQ(value.choiceId, c.choiceId);
  EXPECT_EQ(testing::ToHex(value.RawOctets()), testing::ToHex(Hex(c.octets)));  // always kept
  if (c.choiceId == P::PrivateDataListCid) {
    ASSERT_TRUE(value.officePrivateDataElementList);
    EXPECT_EQ(value.officePrivateDataElementList->Count(), c.elements);
  } else {
    ASSERT_TRUE(value.aclFrame);
  }
  // For a frame the tail is empty even when octets follow it. The FF FF after the heartbeat are
  // kept among the raw octets alone, so an unchanged value still encodes them and the rebuilt form
  // lacks them.
  EXPECT_EQ(testing::ToHex(value.UnreadTail()), testing::ToHex(Hex(c.unread)));
  EXPECT_TRUE(value.EncodesRawOctets());
  const auto encoded = testing::Encode(value);
  EXPECT_TRUE(encoded.complete);
  EXPECT_EQ(encoded.hex, testing::ToHex(Hex(c.octets)));
  // Rebuild packs the structure and leaves out the unread tail, so D3 02 31 32 77 01 gives D3 02
  // 31 32.
  const auto rebuilt = testing::Rebuild(value);
  EXPECT_TRUE(rebuilt.complete);
  EXPECT_EQ(rebuilt.hex, testing::ToHex(Hex(c.rebuilt ? c.rebuilt : c.octets)));
}

// The walk ends at the first element that is not taken. In EF 00 00 00 it takes EF 00, then 00 00
// as an agent; rebuilt, the agent gains its trailing zero, which makes five octets. In 00 00 00 00
// the agent takes three octets with its zero, and the one left is no element. E5 takes what
// follows it, so 09 01 02 does not count as a third element. The frame 1A 04 06 C4 has no message
// and is rebuilt with a default one, 22 04 02 00.
const WalkCase kWalks[] = {
    {"empty", "", P::PrivateDataListCid, 0, "", nullptr},
    {"frame", "1A 04 06 C4", P::ACLCid, 0, "", "1A 04 06 C4 22 04 02 00"},
    {"three_octets_are_no_frame", "1A 04 06", P::PrivateDataListCid, 0, "1A 04 06", ""},
    {"two_elements", "EE 04 05 00 D3 02 31 32", P::PrivateDataListCid, 2, "", nullptr},
    {"unknown_code_ends_walk", "D3 02 31 32 77 01", P::PrivateDataListCid, 1, "77 01",
     "D3 02 31 32"},
    {"element_past_end", "D3 05 31 32", P::PrivateDataListCid, 0, "D3 05 31 32", ""},
    {"partner_connection_then_agent", "EF 00 00 00", P::PrivateDataListCid, 2, "",
     "EF 00 00 00 00"},
    {"agent_then_device", "00 02 31 32 00 D3 02 33 34", P::PrivateDataListCid, 2, "", nullptr},
    {"zero_ended_agents_do_not_grow", "00 00 00 00", P::PrivateDataListCid, 1, "00", "00 00 00"},
    {"fixed_size_past_end_kept", "D3 01 31 EC 03 01 02 03 00", P::PrivateDataListCid, 2, "",
     nullptr},
    {"takes_rest", "D3 01 31 E5 01 41 09 01 02", P::PrivateDataListCid, 2, "", nullptr},
    {"call_linkage", "E7 0A C4 03 01 02 03 C5 03 04 05 06 09 01 00", P::PrivateDataListCid, 2, "",
     nullptr},
    {"heartbeat", "1A 04 06 C4 22 04 02 07 B8 06 00 11 05 18 B9 06 00 0C 22 38", P::ACLCid, 0, "",
     nullptr},
    {"amhost", "1A 04 02 C4 1E 08 06 01 00 00 01 00 D3 02 '4 '2 E6 04 00 00", P::ACLCid, 0, "",
     nullptr},
    // An option item of the provider (transfer and deflect requests): no element the walk knows.
    {"option_item_alone", "B5 01 01", P::PrivateDataListCid, 0, "B5 01 01", ""},
    {"elements_then_option_item", "EE 04 05 00 D3 02 31 32 B5 01 01", P::PrivateDataListCid, 2,
     "B5 01 01", "EE 04 05 00 D3 02 31 32"},
    {"damaged_tail", "D3 02 31 32 E9 06 01", P::PrivateDataListCid, 1, "E9 06 01", "D3 02 31 32"},
    {"frame_with_trailing_octets",
     "1A 04 06 C4 22 04 02 07 B8 06 00 11 05 18 B9 06 00 0C 22 38 FF FF", P::ACLCid, 0, "",
     "1A 04 06 C4 22 04 02 07 B8 06 00 11 05 18 B9 06 00 0C 22 38"},
    {"frame_of_unknown_application", "1A 04 09 01 41 42", P::ACLCid, 0, "", "1A 04 09 01"},
};

INSTANTIATE_TEST_SUITE_P(Walks, PrivateDataRoundTrip, ::testing::ValuesIn(kWalks),
                         korvane::testing::CaseNames());

using E = OfficePrivateDataElement;

struct EditCase {
  const char* name;
  const char* octets;
  void (*edit)(P& value);
  const char* encoded;
};

class PrivateDataEdit : public ::testing::TestWithParam<EditCase> {};

// A change through the structured form takes effect; the octets the walk did not take
// follow the rebuilt elements.
TEST_P(PrivateDataEdit, IsWrittenWithTheUnreadOctets) {
  const EditCase& c = GetParam();
  P value = testing::Decode(c.octets);
  c.edit(value);
  const auto encoded = testing::Encode(value);
  EXPECT_TRUE(encoded.complete);
  EXPECT_EQ(encoded.hex, testing::ToHex(Hex(c.encoded)));
  P copy;
  // The copy is made after the edit, so it needs both the changed structure and the unread octets
  // to encode the same.
  copy = value;
  EXPECT_EQ(testing::Encode(copy).hex, encoded.hex) << "a copy encodes the same";
}

ElementList<E>& ListOf(P& value) { return *value.officePrivateDataElementList; }

// Unread octets such as B5 01 01 stay behind the last element, even behind one that was appended.
// A changed frame is rebuilt whole, which is why the new action also brings the default message 22
// 04 02 00.
const EditCase kEdits[] = {
    {"element_changed_before_option_item", "D3 02 31 32 B5 01 01",
     [](P& v) { ListOf(v)[0]->Set<E::PrivDeviceIDCid>({'4'}); }, "D3 01 34 B5 01 01"},
    {"element_appended_before_damaged_tail", "D3 02 31 32 E9 06 01",
     [](P& v) { ListOf(v).Append()->Set<E::PrivHCSDCid>({1}); }, "D3 02 31 32 09 01 01 E9 06 01"},
    {"element_removed", "EE 04 05 00 D3 02 31 32 B5 01 01", [](P& v) { ListOf(v).RemoveAt(0); },
     "D3 02 31 32 B5 01 01"},
    {"element_added_to_option_item", "B5 01 01",
     [](P& v) { ListOf(v).Append()->Set<E::PrivDeviceIDCid>({'9'}); }, "D3 01 39 B5 01 01"},
    {"change_undone", "EF 00 00 00",
     [](P& v) {
       // Index 1 is the agent read from 00 00. Putting it back makes the structure equal to what
       // was decoded, so the raw octets are written again and not the rebuilt EF 00 00 00 00: the
       // present content counts, not whether it was touched.
       const E kept = *ListOf(v)[1];
       ListOf(v)[1]->Set<E::PrivDeviceIDCid>({'9'});
       *ListOf(v)[1] = kept;
     },
     "EF 00 00 00"},
    {"frame_element_removed", "1A 04 02 C4 1E 08 06 01 00 00 01 00 D3 02 '4 '2 E6 04 00 00",
     [](P& v) { v.aclFrame->PayloadAs<AMHOST>()->Elements.RemoveAt(0); },
     "1A 04 02 C4 1E 08 06 01 00 00 01 00 E6 04 00 00"},
    {"frame_action_changed", "1A 04 06 C4", [](P& v) { v.aclFrame->Action = ACL2::STOP; },
     "1A 04 06 C1 22 04 02 00"},
    {"replaced_by_a_fresh_value", "D3 02 31 32 B5 01 01", [](P& v) { v = P(); }, ""},
    {"raw_octets_chosen", "D3 02 31 32 B5 01 01",
     [](P& v) {
       v.choiceId = P::RawOctetsCid;
       // With RawOctetsCid chosen, neither the list nor its unread octets are written. The octets
       // passed here belong to a temporary that ends with this statement, so the value needs its
       // own copy.
       v.Assign(Hex("E0 03 01").data(), 3);
     },
     "E0 03 01"},
};

INSTANTIATE_TEST_SUITE_P(Edits, PrivateDataEdit, ::testing::ValuesIn(kEdits),
                         korvane::testing::CaseNames());

TEST(PrivateData, RawOctetsEncodeUnchanged) {
  P value;
  value.Assign(Hex("01 02").data(), 2);
  std::array<std::uint8_t, 16> block{};
  asn1::AsnBuf buf;
  buf.InitForEncode(block.data(), block.size());
  EXPECT_EQ(EncodeOfficePrivateData(value, buf), 2u);
  EXPECT_EQ(testing::ToHex({buf.dataStart, buf.DataLength()}), "01 02");
}

// 8 device elements of 255 octets (257 each) need 2,056 octets: the eighth does not fit.
P ListNeeding(std::size_t octets) {
  P value;
  value.choiceId = P::PrivateDataListCid;
  auto& list = value.officePrivateDataElementList.emplace();
  // Leaves at most 257 octets for the last element: 2048 - 7 * 257 = 249. Two of them go to the
  // code and the length, so the remainder must be at least 2, or the subtraction below wraps
  // around.
  while (octets > 257) {
    list.Append()->Set<OfficePrivateDataElement::PrivDeviceIDCid>(Octets(255, 'x'));
    octets -= 257;
  }
  list.Append()->Set<OfficePrivateDataElement::PrivDeviceIDCid>(Octets(octets - 2, 'y'));
  return value;
}

TEST(PrivateData, PackBufferLimit) {
  // Twice the pack limit, so a write error comes from the limit of 2,048 octets and not from the
  // size of this block.
  std::vector<std::uint8_t> block(4096);
  for (const auto& [needed, fits] : {std::pair{2048u, true}, {2049u, false}}) {
    const P value = ListNeeding(needed);
    asn1::AsnBuf buf;
    buf.InitForEncode(block.data(), block.size());
    const asn1::AsnLen written = EncodeOfficePrivateData(value, buf);
    EXPECT_EQ(buf.WriteError(), !fits) << needed;
    // The seven elements packed before the error, 1,799 octets, are still written, so the returned
    // length does not show that the list was cut short; WriteError does.
    EXPECT_EQ(written, fits ? needed : 7u * 257u) << needed;  // packing stops before the last
  }
}

TEST(PrivateData, FrameThatDoesNotFitIsNotWritten) {
  P value;
  value.choiceId = P::ACLCid;
  ACL2& frame = value.aclFrame.emplace();
  frame.Application = ACL2::MAINTApplication;
  // 2,048 octets of loop data leave no room for the frame's own header. Unlike a list, which keeps
  // the elements that fit, a frame is left out as a whole.
  frame.payload.emplace<MAINT>().LoopData = Octets(2048, 0);
  const auto encoded = testing::Encode(value);
  EXPECT_FALSE(encoded.complete);
  EXPECT_EQ(encoded.hex, "");
}

TEST(PrivateData, CopiesAreDeep) {
  // Held by pointer so that it can be destroyed before the copy is read; a list or raw octets
  // shared with it would then be gone.
  auto source = std::make_unique<P>(testing::Decode("EE 04 05 00 D3 02 31 32"));
  P target;
  target = *source;
  source.reset();
  ASSERT_EQ(target.officePrivateDataElementList->Count(), 2);
  EXPECT_EQ(testing::Encode(target).hex, "EE 04 05 00 D3 02 31 32");
  EXPECT_EQ(testing::ToHex(target.RawOctets()), "EE 04 05 00 D3 02 31 32");
}

// The extensions value 7E 0E A1 0C E1 0A 06 06 2B 0C 02 88 53 0F 04 00, read and
// written the way the generated code of the common types does.
TEST(PrivateData, ThroughTheBerEntryPoints) {
  const Octets input = Hex("7E 0E A1 0C E1 0A 06 06 2B 0C 02 88 53 0F 04 00");
  asn1::AsnBuf in;
  in.InitForDecode(input.data(), input.size());
  asn1::AsnFailureContext failure;
  asn1::AsnLen decoded = 0;
  // The tag octet stands in the top eight bits of the tag value, so 7E is 0x7E000000. The headers
  // are read outermost first, and the length has to be consumed before the next tag.
  for (asn1::AsnTag tag : {0x7E000000u, 0xA1000000u, 0xE1000000u}) {
    ASSERT_EQ(asn1::BDecTag(in, decoded, failure), tag);
    asn1::BDecLen(in, decoded, failure);
  }
  ASSERT_EQ(asn1::BDecTag(in, decoded, failure), 0x06000000u);
  const asn1::AsnLen oidLength = asn1::BDecLen(in, decoded, failure);
  const Octets oid(in.readLoc, in.readLoc + oidLength);
  in.readLoc += oidLength;
  const asn1::AsnTag tag = asn1::BDecTag(in, decoded, failure);
  ASSERT_EQ(tag, 0x04000000u);
  const asn1::AsnLen length = asn1::BDecLen(in, decoded, failure);
  P value;
  asn1::AsnLen content = 0;
  // Tag and length are consumed before the call, so content counts the content octets alone: 0 for
  // 04 00. Empty content is an empty list, not a failure.
  DecodeOfficePrivateData(value, in, tag, length, content, failure);
  EXPECT_EQ(content, 0u);
  EXPECT_EQ(value.choiceId, P::PrivateDataListCid);
  EXPECT_EQ(value.officePrivateDataElementList->Count(), 0);

  std::array<std::uint8_t, 64> block{};
  asn1::AsnBuf out;
  out.InitForEncode(block.data(), block.size());
  // The buffer is filled from its end towards its start, so the order of reading is turned round:
  // content, then its length, then its tag, and the outermost tag last. n counts the octets
  // written so far.
  asn1::AsnLen n = EncodeOfficePrivateData(value, out);
  n += asn1::BEncDefLen(out, n);
  out.PutByteRvs(0x04);
  out.PutSegRvs(oid.data(), oid.size());
  n += 1 + oid.size();
  n += asn1::BEncDefLen(out, oid.size());
  out.PutByteRvs(0x06);
  n += 1;
  // By now n is 10, the 0A of E1. Each pass adds a length octet and a tag octet, so A1 gets 12
  // (0C) and 7E gets 14 (0E).
  for (std::uint8_t id : {0xE1, 0xA1, 0x7E}) {
    n += asn1::BEncDefLen(out, n);
    out.PutByteRvs(id);
    n += 1;
  }
  EXPECT_FALSE(out.WriteError());
  EXPECT_EQ(testing::ToHex({out.dataStart, out.DataLength()}), testing::ToHex(input));
}

TEST(PrivateData, ConstructedFormIsGathered) {
  // A constructed octet string of indefinite length: two pieces, ended by 00 00. The device
  // element is split between them, D3 02 in one and 31 32 in the other, so the walk can take it
  // after they are joined. The end marker must be consumed too: 2 + 4 + 4 + 2 = 12 octets.
  const Octets input = Hex("24 80 04 02 D3 02 04 02 31 32 00 00");
  asn1::AsnBuf in;
  in.InitForDecode(input.data(), input.size());
  asn1::AsnFailureContext failure;
  asn1::AsnLen decoded = 0;
  const asn1::AsnTag tag = asn1::BDecTag(in, decoded, failure);
  const asn1::AsnLen length = asn1::BDecLen(in, decoded, failure);
  P value;
  DecodeOfficePrivateData(value, in, tag, length, decoded, failure);
  EXPECT_EQ(decoded, input.size());
  ASSERT_EQ(value.officePrivateDataElementList->Count(), 1);
  EXPECT_EQ(testing::Encode(value).hex, "D3 02 31 32");
}

TEST(PrivateData, OctetStringFailuresAreRaised) {
  // Announces five octets and supplies two; the tag and length themselves are complete, so the
  // failure belongs to the content.
  const Octets input = Hex("04 05 41 42");
  asn1::AsnBuf in;
  in.InitForDecode(input.data(), input.size());
  asn1::AsnFailureContext failure;
  asn1::AsnLen decoded = 0;
  const asn1::AsnTag tag = asn1::BDecTag(in, decoded, failure);
  const asn1::AsnLen length = asn1::BDecLen(in, decoded, failure);
  P value;
  try {
    DecodeOfficePrivateData(value, in, tag, length, decoded, failure);
    FAIL() << "no failure raised";
  } catch (const asn1::AsnDecodeException& e) {
    EXPECT_EQ(e.code(), -14);
  }
}

}  // namespace
}  // namespace korvane::privdata
