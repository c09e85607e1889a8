// Frames of the host's local socket: whole frames only, bounded lengths.
#include "korvane/tapi/client/host_frame.h"

#include <gtest/gtest.h>

namespace korvane::tapi::client {
namespace {

// Checks the frame encoder, the frame parser and the body reader against each other and against
// hand-written bytes. Encoded frames are joined into one stream and parsed back, while the raw
// inputs pin down the length limits and what a short body does.
TEST(HostFrame, ParsesWholeFramesOneAfterTheOther) {
  Bytes stream = EncodeFrame(FrameType::UiCallback, EncodeUiCallback(7, 3, Bytes{1, 2, 3}));
  const Bytes second = EncodeFrame(FrameType::PhoneClose, BodyWriter().U32(9).Take());
  stream.insert(stream.end(), second.begin(), second.end());

  ParseResult first = ParseFrame(stream);
  ASSERT_EQ(first.status, ParseStatus::kGood);
  EXPECT_EQ(first.frame.type, FrameType::UiCallback);
  std::optional<UiCallbackRequest> request = DecodeUiCallback(first.frame.body);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->objectId, 7u);
  EXPECT_EQ(request->objectType, 3u);
  EXPECT_EQ(request->params, (Bytes{1, 2, 3}));

  // The parser takes one frame per call, and used says where the next one starts.
  ParseResult next = ParseFrame(ByteSpan(stream).subspan(first.used));
  ASSERT_EQ(next.status, ParseStatus::kGood);
  EXPECT_EQ(next.frame.type, FrameType::PhoneClose);
  EXPECT_EQ(BodyReader(next.frame.body).U32(), 9u);
}

TEST(HostFrame, LengthsDecideBetweenNeedMoreAndBad) {
  struct Case {
    const char* what;
    Bytes input;
    ParseStatus status;
  };
  // The little-endian length counts the four-byte type and the body but not itself. A length of 8
  // therefore needs 12 bytes, and the nine given are too few. The upper limit is 0x100004, 1 MiB
  // plus the type. Bad lengths are refused from the first four bytes, before any body arrives.
  const Case cases[] = {
      {"empty", {}, ParseStatus::kNeedMore},
      {"half a length", {8, 0}, ParseStatus::kNeedMore},
      {"body still coming", {8, 0, 0, 0, 1, 0, 0, 0, 5}, ParseStatus::kNeedMore},
      {"no room for the type", {3, 0, 0, 0}, ParseStatus::kBad},
      {"1 MiB body fits", {4, 0, 0x10, 0}, ParseStatus::kNeedMore},
      {"one byte over 1 MiB", {5, 0, 0x10, 0}, ParseStatus::kBad},
      {"huge", {0xFF, 0xFF, 0xFF, 0xFF}, ParseStatus::kBad},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFrame(c.input).status, c.status) << c.what;
}

TEST(HostFrame, AUiCallbackShorterThanItsHeaderIsRefused) {
  // The fixed part is 12 bytes, and a request with nothing after it is still valid.
  EXPECT_FALSE(DecodeUiCallback(Bytes(11, 0)));
  EXPECT_TRUE(DecodeUiCallback(Bytes(12, 0)));
}

TEST(HostFrame, AReadPastTheEndFailsFromThereOn) {
  const Bytes body{1, 0, 0, 0, 2};
  BodyReader reader(body);
  EXPECT_EQ(reader.U32(), 1u);
  // One byte is left, so the read yields 0. As 0 can also be a real value, only ok() tells them
  // apart, and Rest() then withholds the leftover byte too.
  EXPECT_EQ(reader.U32(), 0u);
  EXPECT_FALSE(reader.ok());
  EXPECT_TRUE(reader.Rest().empty());
}

}  // namespace
}  // namespace korvane::tapi::client
