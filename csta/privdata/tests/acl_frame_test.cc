// ACL frames and their MAINT, CPSTREQ, MR and SysTRACE payloads.
#include "korvane/privdata/acl_frame.h"

#include <gtest/gtest.h>

#include "korvane/testing/case_name.h"
#include "privdata_test_util.h"

namespace korvane::privdata {
namespace {

using testing::Hex;

ACL2 Unpack(const char* hex) {
  ACL2 frame;
  UnpackAclFrame(frame, Hex(hex));
  return frame;
}

// Collects the written octets as hex text, their count and whether the writer failed, so that a
// test can check all three.
testing::Packed Pack(const ACL2& frame) {
  return testing::Pack([&](OctetWriter& out) { return PackAclFrame(frame, out); });
}

// Frames whose decoded form packs back to the same octets.
struct FrameCase {
  const char* name;
  const char* octets;
  std::uint32_t application;
  const char* packed;  // nullptr: the same octets
};

class FrameRoundTrip : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameRoundTrip, UnpacksAndPacksBack) {
  const FrameCase& c = GetParam();
  const ACL2 frame = Unpack(c.octets);
  EXPECT_EQ(frame.Application, c.application);
  const auto packed = Pack(frame);
  EXPECT_FALSE(packed.failed);
  // The expected text goes through Hex and ToHex, so both sides are compared in the same spelling.
  EXPECT_EQ(packed.hex, testing::ToHex(Hex(c.packed ? c.packed : c.octets)));
  EXPECT_EQ(packed.count, Hex(c.packed ? c.packed : c.octets).size());
}

// Rows with a packed text show where reading and writing differ. A bare MAINT header gains the
// group 22 04 02 00 from the default values, the code 42 has kind 0 and is dropped on writing, and
// a header length of 09 comes back as 04. A single octet after the tracer header is too short for
// a group and disappears. In maint_repetition, 10 27 is the number 10000, low octet first.
const FrameCase kFrames[] = {
    {"heartbeat", "1A 04 06 C4 22 04 02 07 B8 06 00 11 05 18 B9 06 00 0C 22 38", 6, nullptr},
    {"maint_header_only", "1A 04 06 C4", 6, "1A 04 06 C4 22 04 02 00"},
    {"maint_repetition", "1A 04 06 C4 22 04 03 01 23 04 10 27", 6, nullptr},
    {"loop_back_takes_the_rest", "1A 04 06 C4 22 04 01 09 B8 06 00 01 02 03", 6, nullptr},
    {"cpstreq", "1A 04 07 C4 F3 D3 02 'A 'B E2 DA 01 'C", 7, nullptr},
    {"cpstreq_all", "1A 04 07 C4 F3 D3 01 'A F1 06 12 00 05 FF E2 DB 01 'C ED 04 0F 00", 7,
     nullptr},
    {"mr_record", "1A 04 03 C4 21 06 00 00 06 00 79 07 03 '1 '2 '3 00", 3, nullptr},
    {"mr_charge_units_top_bit", "1A 04 03 C4 21 06 00 00 06 00 C6 08 00 01 02 03 84 00", 3,
     nullptr},
    {"mr_kind_zero_not_written", "1A 04 03 C4 21 06 00 00 06 00 42 04 00 00 BA 04 02 00", 3,
     "1A 04 03 C4 21 06 00 00 06 00 BA 04 02 00"},
    {"mr_time_and_date",
     "1A 04 03 C4 21 06 00 00 06 00 B9 08 00 00 0C 22 38 00 B8 08 00 00 11 05 18 00", 3, nullptr},
    {"header_length_ignored", "1A 09 05 C0", 5, "1A 04 05 C0"},
    {"application_without_payload", "1A 04 05 C0 01 02 03", 5, "1A 04 05 C0"},
    {"tracer_plain", "1A 04 F0 A2", 240, nullptr},
    {"tracer_second_group", "1A 04 F0 A2 1A 04 F0 A3", 240, nullptr},
    {"tracer_five_octets", "1A 04 F0 A2 55", 240, "1A 04 F0 A2"},
};

INSTANTIATE_TEST_SUITE_P(Frames, FrameRoundTrip, ::testing::ValuesIn(kFrames),
                         korvane::testing::CaseNames());

// One input is an octet too short and the other starts with the wrong octet. Either way the frame
// must keep its initial state, with no application and no payload.
TEST(AclFrame, ShortOrWrongStartIsNotRead) {
  for (const char* hex : {"1A 04 06", "1B 04 06 C4"}) {
    const ACL2 frame = Unpack(hex);
    EXPECT_EQ(frame.Application, ACL2::NoApplication) << hex;
    EXPECT_FALSE(frame.HasPayload()) << hex;
  }
}

// The twenty octets are 4 for the frame header, 4 for the MAINT header and 6 each for date and
// time. The values appear in hex: 42 is 2A, and 17, 5, 24 is 11 05 18.
TEST(AclFrame, HeartbeatPacksToTwentyOctetsAndReadsBack) {
  ACL2 frame;
  frame.Application = ACL2::MAINTApplication;
  frame.Action = ACL2::AINFO;
  MAINT& maint = frame.payload.emplace<MAINT>();
  maint.CrossRef = 42;
  maint.Date = {{17, 5, 24}};
  maint.Time = {{12, 34, 56}};
  const auto packed = Pack(frame);
  EXPECT_EQ(packed.count, 20u);
  EXPECT_EQ(packed.hex, "1A 04 06 C4 22 04 02 2A B8 06 00 11 05 18 B9 06 00 0C 22 38");
  EXPECT_EQ(Unpack(packed.hex.c_str()), frame);
}

// The payload object exists although no octets follow the header, and it equals a default MAINT.
TEST(AclFrame, MaintHeaderOnlyKeepsConstructorValues) {
  const ACL2 frame = Unpack("1A 04 06 C4");
  EXPECT_EQ(frame.Action, ACL2::AINFO);
  ASSERT_NE(frame.PayloadAs<MAINT>(), nullptr);
  EXPECT_EQ(*frame.PayloadAs<MAINT>(), MAINT{});
}

TEST(AclFrame, CpstreqValues) {
  const ACL2 frame = Unpack("1A 04 07 C4 F3 D3 02 'A 'B E2 DA 01 'C");
  const CPSTREQ* p = frame.PayloadAs<CPSTREQ>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Device, Hex("'A 'B"));
  ASSERT_TRUE(p->forwarding);
  EXPECT_EQ(p->forwarding->ForwardingDestination, Hex("'C"));
  // 218 is 0xDA, the code octet in front of the destination: the code itself is kept as the type.
  EXPECT_EQ(p->forwarding->RedirectionType, 218);
}

// The count 0A asks for 10 octets where only two follow. The payload still exists, but its Device
// stays empty.
TEST(AclFrame, CpstreqDeviceRunningPastTheEndIsNotTaken) {
  const ACL2 frame = Unpack("1A 04 07 C4 F3 D3 0A 'A 'B");
  EXPECT_TRUE(frame.PayloadAs<CPSTREQ>()->Device.empty());
}

TEST(AclFrame, MrElements) {
  ACL2 frame = Unpack("1A 04 03 C4 21 06 00 00 06 00 79 07 03 '1 '2 '3 00 42 04 00 00");
  const MR* mr = frame.PayloadAs<MR>();
  ASSERT_NE(mr, nullptr);
  EXPECT_EQ(mr->MessageType, MR::Data);
  ASSERT_EQ(mr->Elements.Count(), 2);
  EXPECT_EQ(mr->Elements[0]->octets, Hex("'1 '2 '3"));
  // The kind-0 element is kept on reading, although Pack would leave it out.
  EXPECT_EQ(mr->Elements[1]->kind, 0);
  EXPECT_EQ(Unpack("1A 04 03 C4 21 06 00 00 02 00").PayloadAs<MR>()->Elements.Count(), 0);
  // An element whose length octet runs past the payload ends reading before it.
  EXPECT_EQ(Unpack("1A 04 03 C4 21 06 00 00 06 00 BA 09 02 00").PayloadAs<MR>()->Elements.Count(),
            0);
  // One whose length octet is 0 stays, and reading ends after it.
  EXPECT_EQ(Unpack("1A 04 03 C4 21 06 00 00 06 00 BA 00 02 00 BA 04 02 00")
                .PayloadAs<MR>()
                ->Elements.Count(),
            1);
}

// The length octet also counts four octets around the value, so 251 gives 255, the largest that
// fits, and 252 would need 256. Removing one octet therefore turns failure into success.
TEST(AclFrame, MrOctetsLongerThan251AreNotWritten) {
  ACL2 frame;
  frame.Application = ACL2::MRApplication;
  MR_Element* e = frame.payload.emplace<MR>().Elements.Append();
  e->code = 0x79;
  e->octets = Octets(252, '1');
  EXPECT_TRUE(Pack(frame).failed);
  e->octets.pop_back();
  EXPECT_FALSE(Pack(frame).failed);
}

// An action equal to the frame's own leaves just the header. A different one adds a second group,
// and reading that back gives A3, which is 163.
TEST(AclFrame, SysTraceWritesItsActionOnlyWhenItDiffers) {
  ACL2 frame;
  frame.Application = ACL2::SysTRACEApplication;
  frame.Action = ACL2::TRACER_START;
  SysTRACE& trace = frame.payload.emplace<SysTRACE>();
  trace.action = SysTRACE::TracerStart;
  EXPECT_EQ(Pack(frame).hex, "1A 04 F0 A2");
  trace.action = SysTRACE::TracerStop;
  EXPECT_EQ(Pack(frame).hex, "1A 04 F0 A2 1A 04 F0 A3");
  EXPECT_EQ(Unpack("1A 04 F0 A2 1A 04 F0 A3").PayloadAs<SysTRACE>()->action, 163u);
}

// The source list is cleared after the copy is made; the copy would lose its element too if both
// shared one payload.
TEST(AclFrame, CopiesOwnTheirPayload) {
  ACL2 source = Unpack("1A 04 03 C4 21 06 00 00 06 00 79 07 03 '1 '2 '3 00");
  ACL2 copy = source;
  source.PayloadAs<MR>()->Elements.Clear();
  EXPECT_EQ(copy.PayloadAs<MR>()->Elements.Count(), 1);
}

// The frame needs 13 octets and the writer is given 8, so packing must report failure.
TEST(AclFrame, DoesNotWritePastItsBuffer) {
  const ACL2 frame = Unpack("1A 04 07 C4 F3 D3 02 'A 'B E2 DA 01 'C");
  const auto packed = testing::Pack([&](OctetWriter& out) { return PackAclFrame(frame, out); }, 8);
  EXPECT_TRUE(packed.failed);
}

}  // namespace
}  // namespace korvane::privdata
