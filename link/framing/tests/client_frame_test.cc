// The client frame rules: the header writer and the reader with its additive length
// and segment count-down, each stream fed whole and in small chunks; the reload frame.
#include "korvane/link_framing/client_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvane/codec_testing/hex.h"
#include "korvane/link_framing/client_frame_reader.h"
#include "korvane/link_framing/reload_frame.h"

namespace korvane::link {
namespace {

using korvane::testing::Hex;
using korvane::testing::Octets;
using korvane::testing::ToHex;

// `count` octets 01 02 03 ..., as hex text.
std::string Body(std::size_t count, unsigned first = 1) {
  Octets body;
  // The values wrap after 255, so the 256th octet of Body(300) is 00 and the count starts over.
  for (std::size_t i = 0; i < count; ++i) body.push_back(static_cast<unsigned char>(first + i));
  return ToHex(body);
}

// What the reader made of a stream: "message <hex>", "rejected empty", "rejected sequence".
std::vector<std::string> Read(const Octets& stream, std::size_t chunk) {
  // A new reader for each call, so no state carries over from one chunk size to the next.
  ClientFrameReader reader;
  std::vector<std::string> outcomes;
  // at moves by what the reader used, not by the chunk size: Feed stops at the end of a frame, and
  // the rest of the chunk is offered again in the next round.
  for (std::size_t at = 0; at < stream.size();) {
    std::size_t size = std::min(chunk, stream.size() - at);
    ClientFrameReader::Result result = reader.Feed({stream.data() + at, size});
    // There is always at least one byte on offer here, and the loop can advance only if the reader
    // uses some.
    EXPECT_GT(result.used, 0u);
    at += result.used;
    // kNeedMore adds nothing to the list, as it only says that a chunk ended or a segment was
    // accepted.
    if (result.status == ClientFrameReader::Status::kMessage) {
      outcomes.push_back("message " +
                         ToHex(Octets(reader.Message().begin(), reader.Message().end())));
    } else if (result.status == ClientFrameReader::Status::kRejected) {
      outcomes.push_back(result.rejection == ClientFrameReader::Rejection::kEmptyMessage
                             ? "rejected empty"
                             : "rejected sequence");
    }
  }
  return outcomes;
}

struct ReadCase {
  const char* name;
  std::string stream;
  std::vector<std::string> outcomes;
};

class ClientFrameReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ClientFrameReadTest, GivesTheSameOutcomesWhateverTheChunking) {
  Octets stream = Hex(GetParam().stream);
  // Chunks of one and two bytes split the header itself; the full size offers all frames of a
  // stream at once.
  for (std::size_t chunk : {stream.size(), std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
    EXPECT_EQ(Read(stream, chunk), GetParam().outcomes) << "chunks of " << chunk;
  }
}

// In WrongCount the frame 26 02 01 01 announces three segments and leaves two expected. 26 00
// counts as one, so it is rejected and the expectation stays at two; 26 01 and then 26 00 complete
// 01 03 04. After 26 01 01 01 the whole frame 26 80 01 AA does match the count of one, but its
// segmented flag differs, and that alone rejects it. LongestWholeFrame has 127 + 255 = 382 octets.
INSTANTIATE_TEST_SUITE_P(
    Streams, ClientFrameReadTest,
    ::testing::Values(
        // The length is (byte 1 & 0x7F) + byte 2: 0x01 + 0x10 = 17, not 272.
        ReadCase{"AdditiveLength", "26 81 10 " + Body(17), {"message " + Body(17)}},
        ReadCase{"FirstByteNotExamined", "00 81 10 " + Body(17), {"message " + Body(17)}},
        ReadCase{"EmptyMessage", "26 80 00 26 80 01 41", {"rejected empty", "message 41"}},
        // The link server's header for 300 octets: byte 2 = 255, byte 1 = 0x80 | 45.
        ReadCase{"LinkServerLength", "26 AD FF " + Body(300), {"message " + Body(300)}},
        ReadCase{"LongestWholeFrame", "26 FF FF " + Body(382), {"message " + Body(382)}},
        ReadCase{"ThreeSegments",
                 "26 02 02 01 02 26 01 01 03 26 00 03 04 05 06",
                 {"message 01 02 03 04 05 06"}},
        ReadCase{"WholeFrameWhileSegmentsAreExpected",
                 "26 01 02 01 02 26 80 01 AA 26 00 01 03",
                 {"rejected sequence", "message 01 02 03"}},
        ReadCase{"WholeFrameWhereTheLastSegmentIsExpected",
                 "26 01 01 01 26 80 01 AA 26 00 01 02",
                 {"rejected sequence", "message 01 02"}},
        ReadCase{"WrongCount",
                 "26 02 01 01 26 00 01 02 26 01 01 03 26 00 01 04",
                 {"rejected sequence", "message 01 03 04"}},
        ReadCase{"EmptySegmentInsideAMessage", "26 01 01 01 26 00 00", {"message 01"}},
        ReadCase{"EmptyFirstSegment", "26 01 00 26 00 01 07", {"rejected empty", "message 07"}},
        ReadCase{
            "MessagesBackToBack", "26 80 01 41 26 80 02 42 43", {"message 41", "message 42 43"}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Seven bits count the segments that follow, at most 127, so a message has up to 128 segments of
// 255 octets, 32640 in all.
TEST(ClientFrameReaderTest, LongestMessageIs128SegmentsOf255) {
  Octets stream;
  for (int left = 127; left >= 0; --left) {
    Octets frame = {0x26, static_cast<unsigned char>(left), 0xFF};
    // Each segment is filled with its own count, so the last one holds zeros and the check on
    // back() shows which segment ended the message.
    frame.resize(3 + 255, static_cast<unsigned char>(left));
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  ClientFrameReader reader;
  std::size_t at = 0;
  ClientFrameReader::Result result{};
  while (at < stream.size()) {
    result = reader.Feed({stream.data() + at, stream.size() - at});
    at += result.used;
    // One call takes one frame of 258 bytes, so every call but the last must ask for more.
    if (at < stream.size()) {
      EXPECT_EQ(result.status, ClientFrameReader::Status::kNeedMore);
    }
  }
  ASSERT_EQ(result.status, ClientFrameReader::Status::kMessage);
  EXPECT_EQ(reader.Message().size(), client_frame::kMaxMessage);
  EXPECT_EQ(reader.Message().back(), 0);
}

TEST(ClientFrameReaderTest, ResetDropsTheMessageUnderWayButKeepsTheOneDelivered) {
  ClientFrameReader reader;
  Octets whole = Hex("26 80 02 41 42");
  ASSERT_EQ(reader.Feed(whole).status, ClientFrameReader::Status::kMessage);
  reader.Reset();
  EXPECT_EQ(ToHex(Octets(reader.Message().begin(), reader.Message().end())), "41 42");

  Octets first = Hex("26 01 01 01");
  EXPECT_EQ(reader.Feed(first).status, ClientFrameReader::Status::kNeedMore);
  EXPECT_TRUE(reader.InMessage());
  reader.Reset();
  EXPECT_FALSE(reader.InMessage());
  // Without the Reset this whole frame would be rejected, since a segment was expected; the size
  // of 1 shows that the octet 01 is gone.
  Octets next = Hex("26 80 01 43");
  ASSERT_EQ(reader.Feed(next).status, ClientFrameReader::Status::kMessage);
  EXPECT_EQ(reader.Message().size(), 1u);
}

// Byte 1 carries length / 256 under the 0x80 bit and byte 2 the remainder: 2999 = 11 * 256 + 183
// gives 8B B7.
TEST(ClientFrameHeaderTest, WritesTheHighPartIntoByteOne) {
  struct Case {
    std::size_t length;
    const char* header;
  } cases[] = {{0, "26 80 00"},
               {17, "26 80 11"},
               {300, "26 81 2C"},
               {2999, "26 8B B7"},
               {32767, "26 FF FF"}};
  for (const Case& c : cases) {
    std::uint8_t header[3] = {};
    ASSERT_TRUE(client_frame::WriteHeader(c.length, header)) << c.length;
    EXPECT_EQ(ToHex(header, 3), c.header) << c.length;
  }
  std::uint8_t header[3] = {};
  // 32768 would need 128 in the seven free bits, so it is refused before a byte is written and the
  // header stays zero.
  EXPECT_FALSE(client_frame::WriteHeader(32768, header));
  EXPECT_EQ(ToHex(header, 3), "00 00 00");
}

// The reload frame is a client frame: the reader delivers its body, which is recognised;
// only its four octets exactly are the whole frame.
TEST(ReloadFrameTest, IsTheClientFrameOfTheOneByteA) {
  EXPECT_EQ(ToHex(reload_frame::kFrame.data(), reload_frame::kFrame.size()), "26 80 01 41");
  ClientFrameReader reader;
  ASSERT_EQ(reader.Feed(reload_frame::kFrame).status, ClientFrameReader::Status::kMessage);
  EXPECT_TRUE(reload_frame::IsReloadBody(reader.Message().data(), reader.Message().size()));
  const std::uint8_t association = 0x60;  // an ACSE unit's first octet
  EXPECT_FALSE(reload_frame::IsReloadBody(&association, 1));
  // The pointer is at the 41 octet, yet a length of 0 must not match.
  EXPECT_FALSE(reload_frame::IsReloadBody(reload_frame::kFrame.data() + 3, 0));

  EXPECT_TRUE(reload_frame::IsReloadFrame({0x26, 0x80, 0x01, 0x41}));
  EXPECT_FALSE(reload_frame::IsReloadFrame({0x41, 0x01, 0x80, 0x26})) << "the other byte order";
  EXPECT_FALSE(reload_frame::IsReloadFrame({0x26, 0x80, 0x01, 0x42}));
}

}  // namespace
}  // namespace korvane::link
