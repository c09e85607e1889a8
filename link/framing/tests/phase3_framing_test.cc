/*
 * Checks phase 3 framing from both sides: the header writer, the reassembler that joins segments,
 * and the strategy that tells the stream reader how long a frame is. Writing and reading have
 * separate tables, since the header bytes follow a different rule in each direction: 300 octets
 * are written as AD FF, while a frame read as 300 octets carries 81 2C. The reassembly cases feed
 * whole frames in order and compare one outcome for each.
 */
#include <gtest/gtest.h>

#include <vector>

#include "korvane/link/asn1_errors.h"
#include "korvane/link_framing/frame_reader.h"
#include "korvane/link_framing/phase3_frame.h"
#include "korvane/link_framing/phase3_reassembler.h"
#include "korvane/testing/case_name.h"

namespace korvane::link {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct HeaderCase {
  long length;
  HRESULT result;
  Bytes header;
};

class WriteHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(WriteHeader, FollowsTheLinkServersWritingRule) {
  const HeaderCase& c = GetParam();
  std::uint8_t header[phase3::kHeaderSize] = {};
  EXPECT_EQ(phase3::WriteHeader(c.length, header), c.result);
  // For a refused length only the result counts; the table holds no header for it.
  if (c.result == S_OK) {
    EXPECT_EQ(Bytes(header, header + 3), c.header);
  }
}

// Byte 2 takes up to 255 and the low seven bits of byte 1 the rest, so 256 gives 81 FF (1 + 255)
// and 382 gives FF FF (127 + 255). 383 would need 128 there.
INSTANTIATE_TEST_SUITE_P(
    Lengths, WriteHeader,
    ::testing::Values(
        HeaderCase{10, S_OK, {0x26, 0x80, 0x0A}}, HeaderCase{255, S_OK, {0x26, 0x80, 0xFF}},
        HeaderCase{300, S_OK, {0x26, 0xAD, 0xFF}}, HeaderCase{0, S_OK, {0x26, 0x80, 0x00}},
        HeaderCase{256, S_OK, {0x26, 0x81, 0xFF}}, HeaderCase{382, S_OK, {0x26, 0xFF, 0xFF}},
        // The rule cannot carry these lengths: refused, nothing corrupted.
        HeaderCase{383, E_ASN1_MESSAGE_TOO_LONG, {}},
        HeaderCase{31750, E_ASN1_MESSAGE_TOO_LONG, {}},
        HeaderCase{31751, E_ASN1_MESSAGE_TOO_LONG, {}},
        HeaderCase{-1, E_ASN1_MESSAGE_TOO_LONG, {}}),
    korvane::testing::CaseNames([](const HeaderCase& c) {
      return "length_" + korvane::testing::CaseName(c.length);
    }));

// The header bytes are not derived from body, so a case has to give both in agreement.
Bytes Frame(std::uint8_t b1, std::uint8_t b2, std::size_t body, std::uint8_t fill = 0x55) {
  Bytes frame = {0x26, b1, b2};
  frame.resize(3 + body, fill);
  return frame;
}

using Outcome = CCstaPhase3Reassembler::Outcome;

struct ReceiveCase {
  const char* name;
  std::vector<Bytes> frames;
  std::vector<Outcome> outcomes;
  long messageSize;  // of the last frame's message, when it completes one
};

class Reassembly : public ::testing::TestWithParam<ReceiveCase> {};

TEST_P(Reassembly, JoinsSegmentsByTheReadingRule) {
  const ReceiveCase& c = GetParam();
  CCstaPhase3Reassembler reassembler;
  // Guards the loop, which indexes outcomes by frame.
  ASSERT_EQ(c.frames.size(), c.outcomes.size());
  for (std::size_t i = 0; i < c.frames.size(); ++i) {
    const Bytes& frame = c.frames[i];
    EXPECT_EQ(reassembler.ReceiveFrame(frame.data(), static_cast<long>(frame.size())),
              c.outcomes[i])
        << "frame " << i;
  }
  if (c.outcomes.back() == Outcome::kMessage) {
    EXPECT_EQ(reassembler.TakeMessage().GetSize(), c.messageSize);
  }
  // The reassembler may be in progress only after an accepted segment; a message taken or dropped
  // must leave it idle.
  EXPECT_FALSE(reassembler.InProgress() && c.outcomes.back() != Outcome::kSegment);
}

// A segment's byte 1 gives the number still to follow. After Frame(0x02, ...) three are expected
// and one has arrived, so the next must count 2; Frame(0x00, ...) counts 1, and 3 - 1 = 2 is not
// 1, hence kOutOfOrder. WholeEndsSegmented passes because 2 - 1 = 1. JoinedPastTheBuffer would
// hold 255 + 32767 = 33022 bytes. An out-of-order frame is itself lost, so
// NewMessageAfterOutOfOrder ends with only the 4 bytes of its third frame.
INSTANTIATE_TEST_SUITE_P(
    Frames, Reassembly,
    ::testing::Values(
        ReceiveCase{"Whole300", {Frame(0x81, 0x2C, 300)}, {Outcome::kMessage}, 300},
        ReceiveCase{"Empty", {Frame(0x80, 0x00, 0)}, {Outcome::kMessage}, 0},
        ReceiveCase{"LongestWhole", {Frame(0xFF, 0xFF, 32767)}, {Outcome::kMessage}, 32767},
        ReceiveCase{"ThreeSegments",
                    {Frame(0x02, 0xFA, 250), Frame(0x01, 0xFA, 250), Frame(0x00, 0x0A, 10)},
                    {Outcome::kSegment, Outcome::kSegment, Outcome::kMessage},
                    510},
        ReceiveCase{"SegmentOutOfOrder",
                    {Frame(0x02, 0x05, 5), Frame(0x00, 0x05, 5)},
                    {Outcome::kSegment, Outcome::kOutOfOrder},
                    0},
        // A whole-message frame counts as one segment: it may end a segmented message.
        ReceiveCase{"WholeEndsSegmented",
                    {Frame(0x01, 0x05, 5), Frame(0x80, 0x05, 5)},
                    {Outcome::kSegment, Outcome::kMessage},
                    10},
        ReceiveCase{"JoinedPastTheBuffer",
                    {Frame(0x01, 0xFF, 255), Frame(0xFF, 0xFF, 32767)},
                    {Outcome::kSegment, Outcome::kTooLong},
                    0},
        ReceiveCase{"WholeInsideSegmented",
                    {Frame(0x02, 0x05, 5), Frame(0x80, 0x05, 5)},
                    {Outcome::kSegment, Outcome::kOutOfOrder},
                    0},
        ReceiveCase{"NewMessageAfterOutOfOrder",
                    {Frame(0x02, 0x05, 5), Frame(0x00, 0x05, 5), Frame(0x80, 0x04, 4)},
                    {Outcome::kSegment, Outcome::kOutOfOrder, Outcome::kMessage},
                    4},
        ReceiveCase{"WrongStartByte", {Bytes{0x27, 0x80, 0x00}}, {Outcome::kBadFrame}, 0},
        ReceiveCase{"ShorterThanHeader", {Bytes{0x26, 0x80}}, {Outcome::kBadFrame}, 0},
        ReceiveCase{
            "ShorterThanAnnounced", {Bytes{0x26, 0x80, 0x05, 1, 2}}, {Outcome::kBadFrame}, 0},
        ReceiveCase{"BadFrameKeepsThePartialMessage",
                    {Frame(0x01, 0x03, 3), Bytes{0x00}, Frame(0x00, 0x02, 2)},
                    {Outcome::kSegment, Outcome::kBadFrame, Outcome::kMessage},
                    5}),
    korvane::testing::CaseNames());

TEST(Reassembly, DeliversTheBodyBytesInOrder) {
  CCstaPhase3Reassembler reassembler;
  Bytes first = {0x26, 0x01, 0x02, 'a', 'b'};
  Bytes last = {0x26, 0x00, 0x01, 'c'};
  reassembler.ReceiveFrame(first.data(), 5);
  ASSERT_EQ(reassembler.ReceiveFrame(last.data(), 4), Outcome::kMessage);
  // Taking the message moves the buffer out, so it lives on apart from the reassembler.
  CCstaByteBuffer message = reassembler.TakeMessage();
  EXPECT_EQ(Bytes(message.GetData(), message.GetData() + message.GetSize()),
            (Bytes{'a', 'b', 'c'}));
}

TEST(Reassembly, ResetReportsWhetherAPartialMessageWasDropped) {
  CCstaPhase3Reassembler reassembler;
  EXPECT_FALSE(reassembler.Reset());
  Bytes first = Frame(0x01, 0x01, 1);
  // Byte 1 = 0x01 says another segment follows, so the message stays partial.
  reassembler.ReceiveFrame(first.data(), 4);
  EXPECT_TRUE(reassembler.Reset());
  EXPECT_FALSE(reassembler.InProgress());
}

// In a whole frame both bytes give the length, 256 + 4 + 3 = 263; in a segment byte 1 is the count
// and byte 2 alone the length, 32 + 3 = 35.
TEST(StrategyPhase3, FrameSizeIncludesTheHeader) {
  const auto& strategy = CCstaStrategyPhase3::Instance();
  std::uint8_t whole[] = {0x26, 0x81, 0x04};
  std::uint8_t segment[] = {0x26, 0x05, 0x20};
  EXPECT_EQ(strategy.GetHeaderSize(), 3);
  EXPECT_EQ(strategy.GetFrameSize(whole, 3), 263);
  EXPECT_EQ(strategy.GetFrameSize(segment, 3), 35);
}

TEST(StrategyPhase3, AHeaderThatDoesNotStartWith0x26StartsNoFrame) {
  const auto& strategy = CCstaStrategyPhase3::Instance();
  for (const Bytes& header :
       {Bytes{0x00, 0x00, 0x00}, Bytes{'G', 'E', 'T'}, Bytes{0x27, 0x80, 0x01}}) {
    // A size below the header's is how the strategy reports that no frame starts here; the reader
    // turns it into kBad.
    EXPECT_LT(strategy.GetFrameSize(header.data(), 3), strategy.GetHeaderSize());
  }
  CCstaFrameReader reader(strategy);
  Bytes stream = {0x26, 0x80, 0x01, 'a', 'G', 'E', 'T', ' ', '/'};
  EXPECT_EQ(reader.Feed(stream.data(), stream.size()).status, CCstaFrameReader::Status::kFrame);
  // The first frame used 4 bytes; G, E and T then fill the header and are refused at once.
  EXPECT_EQ(reader.Feed(stream.data() + 4, 5).status, CCstaFrameReader::Status::kBad);
}

}  // namespace
}  // namespace korvane::link
