/*
 * Checks that the stream reader cuts the same frames however the stream is split, refuses sizes it
 * cannot follow, and measures held bytes without a reader. Cut drives Feed for the piece tests.
 * The phase 3 strategy serves the stream tests, and a small strategy with a 4-byte header reaches
 * the limits.
 */
#include "korvane/link_framing/frame_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "korvane/link_framing/phase3_frame.h"
#include "korvane/testing/case_name.h"

namespace korvane::link {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Status = CCstaFrameReader::Status;

// Feeds the stream in pieces of `piece` bytes and collects the frames.
std::vector<Bytes> Cut(CCstaFrameReader& reader, const Bytes& stream, std::size_t piece,
                       bool* bad = nullptr) {
  std::vector<Bytes> frames;
  std::size_t at = 0;
  while (at < stream.size()) {
    std::size_t end = std::min(stream.size(), at + piece);
    // One piece may hold the end of a frame and the start of others, so Feed is called until the
    // piece is used up.
    while (at < end) {
      auto result = reader.Feed(stream.data() + at, end - at);
      at += result.used;
      if (result.status == Status::kFrame) {
        // Copied at once, because the next Feed clears the reader's frame.
        frames.emplace_back(reader.Frame().begin(), reader.Frame().end());
      } else if (result.status == Status::kBad) {
        if (bad != nullptr) *bad = true;
        // A bad reader uses no more bytes, so going on would never reach the end of the piece.
        return frames;
      }
    }
  }
  return frames;
}

// Four frames: two short ones, one whose length (0x104) takes both length bytes, a last one.
Bytes Stream() {
  const Bytes longHeader = {0x26, 0x81, 0x04};
  const Bytes longData(0x104, 0x77);
  const Bytes lastFrame = {0x26, 0x00, 0x01, 'z'};
  // The first frame has 5 bytes, the second is a bare header of 3.
  Bytes stream = {0x26, 0x80, 0x02, 'h', 'i', 0x26, 0x80, 0x00};
  for (const Bytes* part : {&longHeader, &longData, &lastFrame}) {
    stream.insert(stream.end(), part->begin(), part->end());
  }
  return stream;
}

class FrameReaderPieces : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FrameReaderPieces, CutsTheSameFramesWhateverThePieceSize) {
  CCstaFrameReader reader(CCstaStrategyPhase3::Instance());
  auto frames = Cut(reader, Stream(), GetParam());
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0], (Bytes{0x26, 0x80, 0x02, 'h', 'i'}));
  EXPECT_EQ(frames[1], (Bytes{0x26, 0x80, 0x00}));  // header only: still delivered
  // 0x81 0x04 means 1 * 256 + 4 = 260 data bytes, and the header adds 3.
  EXPECT_EQ(frames[2].size(), 263u);
  EXPECT_EQ(frames[3], (Bytes{0x26, 0x00, 0x01, 'z'}));
}

// The stream has 275 bytes: 264 cuts inside the long frame, and 4096 gives everything at once.
INSTANTIATE_TEST_SUITE_P(Sizes, FrameReaderPieces, ::testing::Values(1, 2, 3, 7, 264, 4096),
                         korvane::testing::CaseNames([](std::size_t piece) {
                           return "pieces_of_" + std::to_string(piece);
                         }));

TEST(FrameReader, TwoFramesInOnePieceComeOneAfterTheOther) {
  CCstaFrameReader reader(CCstaStrategyPhase3::Instance());
  Bytes two = {0x26, 0x80, 0x01, 'a', 0x26, 0x80, 0x01, 'b'};
  auto first = reader.Feed(two.data(), two.size());
  EXPECT_EQ(first.status, Status::kFrame);
  // Feed stops after the first frame, so the second is offered from offset 4.
  EXPECT_EQ(first.used, 4u);
  auto second = reader.Feed(two.data() + 4, 4);
  EXPECT_EQ(second.status, Status::kFrame);
  EXPECT_EQ(reader.Frame().back(), 'b');
}

// A strategy with a 4-byte header whose bytes 2..3 give the whole frame length, as the
// long form of phase 3X does: it can announce less than the header and more than fits.
class TotalLengthStrategy final : public ICstaPhaseStrategy {
 public:
  long GetHeaderSize() const override { return 4; }
  long GetFrameSize(const std::uint8_t* header, long) const override {
    return header[2] * 256L + header[3];
  }
};

struct BadCase {
  const char* name;
  Bytes header;
  bool bad;
};

class FrameReaderLimits : public ::testing::TestWithParam<BadCase> {};

TEST_P(FrameReaderLimits, RefusesHeadersItCannotFollow) {
  TotalLengthStrategy strategy;
  CCstaFrameReader reader(strategy);
  auto result = reader.Feed(GetParam().header.data(), GetParam().header.size());
  EXPECT_EQ(result.status == Status::kBad, GetParam().bad);
  // Measure must judge the same header the same way as a reader does.
  EXPECT_EQ(CCstaFrameReader::Measure(strategy, GetParam().header).status == Status::kBad,
            GetParam().bad);
  if (GetParam().bad) {
    // Once bad, the reader answers bad whatever follows, until Reset.
    EXPECT_EQ(reader.Feed(GetParam().header.data(), 1).status, Status::kBad);
  }
}

// With 4 header bytes, 0x8003 = 32771 leaves a body of 32767, the largest accepted; 0x8004 leaves
// 32768. A total of 3 is less than the header itself.
INSTANTIATE_TEST_SUITE_P(Headers, FrameReaderLimits,
                         ::testing::Values(BadCase{"BelowHeader", {0, 0, 0, 3}, true},
                                           BadCase{"HeaderOnly", {0, 0, 0, 4}, false},
                                           BadCase{"LongestBody", {0, 0, 0x80, 0x03}, false},
                                           BadCase{
                                               "BodyOverTheBufferLimit", {0, 0, 0x80, 0x04}, true}),
                         korvane::testing::CaseNames());

TEST(FrameReader, MeasureReadsTheFrontOfHeldBytesWithoutTakingThem) {
  const auto& strategy = CCstaStrategyPhase3::Instance();
  Bytes stream = Stream();
  // The first frame needs 5 bytes, so even 4 held bytes are one short.
  for (std::size_t held : {std::size_t{0}, std::size_t{2}, std::size_t{4}}) {
    auto result = CCstaFrameReader::Measure(strategy, std::span(stream).first(held));
    EXPECT_EQ(result.status, Status::kNeedMore) << held;
    EXPECT_EQ(result.used, 0u);
  }
  auto whole = CCstaFrameReader::Measure(strategy, stream);
  EXPECT_EQ(whole.status, Status::kFrame);
  EXPECT_EQ(whole.used, 5u);
  // From offset 1 the data begins with 0x80, which starts no phase 3 frame.
  EXPECT_EQ(CCstaFrameReader::Measure(strategy, std::span(stream).subspan(1)).status, Status::kBad);
}

TEST(FrameReader, WantedSaysHowMuchOfTheFrameIsMissing) {
  CCstaFrameReader reader(CCstaStrategyPhase3::Instance());
  EXPECT_EQ(reader.Wanted(), 3u);
  Bytes header = {0x26, 0x80, 0x0A, 1, 2};
  reader.Feed(header.data(), header.size());
  // The header announces 10 body bytes, 13 in all, and 5 have come.
  EXPECT_EQ(reader.Wanted(), 8u);
}

}  // namespace
}  // namespace korvane::link
