// AMHOST messages: header, parameters by kind, and the registration message.
#include <gtest/gtest.h>

#include "korvane/privdata/acl_frame.h"
#include "korvane/testing/case_name.h"
#include "privdata_test_util.h"

namespace korvane::privdata {
namespace {

using testing::Hex;

AMHOST Unpack(const char* payload) {
  AMHOST message;
  message.Unpack(Hex(payload));
  return message;
}

std::string Pack(const AMHOST& message) {
  const auto packed = testing::Pack([&](OctetWriter& out) { return message.Pack(out); });
  EXPECT_FALSE(packed.failed);
  return packed.hex;
}

struct ParamCase {
  const char* name;
  const char* payload;  // after the 8-octet header
  int elements;         // parameters read
  const char* packed;   // nullptr: the same octets
};

class AmhostRoundTrip : public ::testing::TestWithParam<ParamCase> {};

// The second octet, 08, is the size of this header alone and stays 08 whatever parameters follow.
constexpr const char* kHeader = "1E 08 06 01 00 00 01 00";

TEST_P(AmhostRoundTrip, UnpacksAndPacksBack) {
  const ParamCase& c = GetParam();
  const std::string input = std::string(kHeader) + " " + c.payload;
  const AMHOST message = Unpack(input.c_str());
  EXPECT_EQ(message.Elements.Count(), c.elements);
  // A null column and an empty one differ: nullptr expects the input back, an empty string the
  // header alone. Hex turns a quoted character such as '1 into the octet 31, so the expected text
  // goes through Hex and ToHex before it is compared.
  const std::string expected = c.packed ? std::string(kHeader) + " " + c.packed : input;
  EXPECT_EQ(Pack(message), testing::ToHex(Hex(expected)));
}

// The octet after a code is the extent of the whole parameter, as in E6 04 00 00, except for D3,
// where it counts the text alone. An A3 with three characters has 07: code, extent, count, three
// characters and a zero. The 42 (kind 0) and 0A (kind 8) parameters count in Elements but are not
// written back. An extent past the end, or a B0 extent below 4, ends the reading without keeping
// that parameter; a zero extent is kept and then ends it.
const ParamCase kParams[] = {
    {"header_only", "", 0, nullptr},
    {"device_id_kind4", "D3 03 '1 '2 '3", 1, nullptr},
    {"name_kind2", "A3 07 03 'A 'B 'C 00", 1, nullptr},
    {"features_kind1", "E6 04 00 00", 1, nullptr},
    {"time_kind3", "E1 04 2C 01", 1, nullptr},
    {"clock_kind5", "F8 06 00 0C 22 38", 1, nullptr},
    {"features2_kind6", "E7 06 80 00 80 00", 1, nullptr},
    {"led_kind7", "B0 07 01 02 '1 '2 '3", 1, nullptr},
    {"dss_kind9", "AF 03 01", 1, nullptr},
    {"kind8_not_written", "0A 03 99 E6 04 10 00", 2, "E6 04 10 00"},
    {"kind0_skipped_by_length", "42 05 01 02 03 E6 04 00 00", 2, "E6 04 00 00"},
    {"led_length_below_4_ends_reading", "B0 03 01 02 E6 04 00 00", 0, ""},
    {"extent_past_end_ends_reading", "E6 04 00 00 D3 09 '1", 1, "E6 04 00 00"},
    {"zero_extent_kept_and_ends", "0A 00 E6 04 00 00", 1, ""},
};

INSTANTIATE_TEST_SUITE_P(Parameters, AmhostRoundTrip, ::testing::ValuesIn(kParams),
                         korvane::testing::CaseNames());

TEST(Amhost, RegistrationMessageReadsBack) {
  ACL2 frame;
  UnpackAclFrame(frame, Hex("1A 04 02 C4 1E 08 06 01 00 00 01 00 D3 03 '2 '0 '1 E6 04 00 00"));
  ASSERT_EQ(frame.Application, ACL2::AMHOSTApplication);
  const AMHOST* m = frame.PayloadAs<AMHOST>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->NounNr, 6u);
  EXPECT_EQ(m->VerbNr, 1u);
  EXPECT_EQ(m->MessageType, 1u);
  // Stops on another count, because an index past the end yields nullptr and the next lines
  // dereference the elements.
  ASSERT_EQ(m->Elements.Count(), 2);
  EXPECT_EQ(m->Elements[0]->code, 0xD3u);
  EXPECT_EQ(m->Elements[0]->octets, Hex("'2 '0 '1"));
  EXPECT_EQ(m->Elements[1]->code, 0xE6u);
  EXPECT_EQ(m->Elements[1]->value, 0u);
  EXPECT_EQ(m->Elements[2], nullptr);
}

TEST(Amhost, BuiltRegistrationMessage) {
  ACL2 frame;
  frame.Application = ACL2::AMHOSTApplication;
  frame.Action = ACL2::AINFO;
  AMHOST& m = frame.payload.emplace<AMHOST>();
  m.NounNr = 6;
  m.VerbNr = 1;
  m.MessageType = 1;
  AMHOST_Element* device = m.Elements.Append();
  device->code = 0xD3;
  device->octets = Hex("'4 '2");
  m.Elements.Append()->code = 0xE6;
  const auto packed = testing::Pack([&](OctetWriter& out) { return PackAclFrame(frame, out); });
  EXPECT_EQ(packed.hex, "1A 04 02 C4 1E 08 06 01 00 00 01 00 D3 02 34 32 E6 04 00 00");
}

TEST(Amhost, Features2Bits) {
  const AMHOST m = Unpack("1E 08 06 01 00 00 01 00 E7 06 80 00 80 00");
  const AMHOST_Element* e = m.Elements[0];
  ASSERT_NE(e, nullptr);
  // Bit 0 is the lowest bit of the first octet, so 80 00 sets bit 7, and bit 8 already belongs to
  // the second octet.
  EXPECT_TRUE(e->Bitfield.GetBit(7));
  EXPECT_TRUE(e->Mask.GetBit(7));
  EXPECT_FALSE(e->Bitfield.GetBit(8));
}

TEST(Amhost, RemovingByIndex) {
  AMHOST m = Unpack("1E 08 06 01 00 00 01 00 E6 04 00 00 D3 01 '1 A3 05 01 'x 00");
  // Index 5 matches none of the three parameters and gives 3; removing index 0 gives 0 and moves
  // the D3 parameter to the front.
  EXPECT_EQ(m.Elements.RemoveAt(5), 3);
  EXPECT_EQ(m.Elements.RemoveAt(0), 0);
  EXPECT_EQ(m.Elements[0]->code, 0xD3u);
}

TEST(Amhost, OctetsLongerThanTheirCountAreNotWritten) {
  // These sizes are the first whose length octet would overflow. A3 and B0 count four octets
  // besides their text, so 252 + 4 = 256; D3 counts the text alone, so 256 is the first too many.
  // One octet less gives 255, which fits.
  for (const auto& [code, size] : {std::pair{0xA3u, 252u}, {0xD3u, 256u}, {0xB0u, 252u}}) {
    AMHOST m;
    AMHOST_Element* e = m.Elements.Append();
    e->code = code;
    e->octets = e->device = Octets(size, '1');
    auto packed = testing::Pack([&](OctetWriter& out) { return m.Pack(out); });
    EXPECT_TRUE(packed.failed) << code;
    e->octets.pop_back();
    e->device.pop_back();
    packed = testing::Pack([&](OctetWriter& out) { return m.Pack(out); });
    EXPECT_FALSE(packed.failed) << code;
  }
}

}  // namespace
}  // namespace korvane::privdata
