// The checked readers of provider-filled structures: a part is read only when
// it lies inside dwUsedSize, and a broken one is reported, never read.
#include "korvane/tapi/host/var_struct.h"

#include <gtest/gtest.h>

#include <cstring>

namespace korvane::tapi::host {
namespace {

// A LINECALLINFO buffer of `total` bytes with the caller id "42" at 324.
Bytes CallInfoWithCallerId(DWORD total = 400) {
  // The id is three UTF-16 units, '4', '2' and the terminating zero, so 6 bytes from 324 end at
  // 330, exactly the used size. The remaining bytes up to `total` are slack that belongs to no
  // part.
  Bytes bytes(total, 0);
  LINECALLINFO info{};
  info.dwTotalSize = total;
  info.dwNeededSize = 330;
  info.dwUsedSize = 330;
  info.dwOrigin = LINECALLORIGIN_INBOUND;
  info.dwCallerIDSize = 6;
  info.dwCallerIDOffset = 324;
  std::memcpy(bytes.data(), &info, sizeof info);
  const char16_t id[] = u"42";
  std::memcpy(bytes.data() + 324, id, sizeof id);
  return bytes;
}

// The caller must leave room for four bytes at `offset`; nothing is checked here.
void SetField(Bytes& bytes, std::size_t offset, DWORD value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

TEST(VarStruct, ReadsPartsThatLieInsideTheUsedSize) {
  LineCallInfoView view = ReadLineCallInfo(CallInfoWithCallerId());
  EXPECT_TRUE(view.valid);
  EXPECT_TRUE(view.faults.empty());
  EXPECT_EQ(view.callerId, "42");
  EXPECT_EQ(view.origin, LINECALLORIGIN_INBOUND);
  EXPECT_EQ(view.neededSize, 330u);
}

TEST(VarStruct, BrokenHeadersAndPartsAreReportedAndNotRead) {
  struct Case {
    const char* what;
    std::size_t offset;  // of the field to change
    DWORD value;
    bool headerValid;
    const char* fault;
  };
  // Each case breaks one field of the sound buffer. The first two spoil the header: 800 is not the
  // buffer's 400, and 401 is above it. The others leave the header valid and lose only the caller
  // id: 326 + 6 = 332 is past 330, and 328 cuts off its last two bytes. In 32 bits 0xFFFFFFFE + 6
  // would wrap to 4 and 324 + 0xFFFFFFFF to 323, both seemingly inside, so the check must not
  // wrap.
  const Case cases[] = {
      {"dwTotalSize changed", offsetof(LINECALLINFO, dwTotalSize), 800, false,
       "dwTotalSize changed"},
      {"used above total", offsetof(LINECALLINFO, dwUsedSize), 401, false, "exceeds dwTotalSize"},
      {"part past used", offsetof(LINECALLINFO, dwCallerIDOffset), 326, true, "CallerID at 326"},
      {"offset wraps", offsetof(LINECALLINFO, dwCallerIDOffset), 0xFFFFFFFE, true, "CallerID"},
      {"size wraps", offsetof(LINECALLINFO, dwCallerIDSize), 0xFFFFFFFF, true, "CallerID"},
      {"used cuts part", offsetof(LINECALLINFO, dwUsedSize), 328, true, "beyond dwUsedSize 328"},
  };
  for (const Case& c : cases) {
    Bytes bytes = CallInfoWithCallerId();
    SetField(bytes, c.offset, c.value);
    LineCallInfoView view = ReadLineCallInfo(bytes);
    EXPECT_EQ(view.valid, c.headerValid) << c.what;
    EXPECT_EQ(view.callerId, "") << c.what;
    // Exactly one fault: a broken header must not bring further reports about the parts behind it.
    ASSERT_EQ(view.faults.size(), 1u) << c.what;
    EXPECT_NE(view.faults[0].find(c.fault), std::string::npos) << c.what << ": " << view.faults[0];
  }
}

TEST(VarStruct, FixedFieldsBeyondTheUsedSizeReadAsZero) {
  Bytes bytes = CallInfoWithCallerId();
  // The used size now ends where dwOrigin begins, so the inbound origin still in the buffer must
  // not be seen.
  SetField(bytes, offsetof(LINECALLINFO, dwUsedSize), offsetof(LINECALLINFO, dwOrigin));
  LineCallInfoView view = ReadLineCallInfo(bytes);
  EXPECT_TRUE(view.valid);
  EXPECT_EQ(view.origin, 0u);
  EXPECT_EQ(view.callerId, "");  // reported: it lies beyond the used size now
}

TEST(VarStruct, ABufferShorterThanTheFixedPartIsRefused) {
  // Three bytes cannot even hold dwTotalSize, so the length must be checked before any field is
  // read.
  EXPECT_FALSE(ReadLineDevCaps(Bytes(100, 0)).valid);
  EXPECT_FALSE(ReadVarString(Bytes(3, 0)).valid);
}

TEST(VarStruct, VarStringTextFollowsItsFormat) {
  Bytes bytes(28, 0);
  // Six DWORDs make a 24-byte header; the 4 data bytes follow at offset 24 and end at the total of
  // 28.
  VARSTRING header{28, 28, 28, STRINGFORMAT_BINARY, 4, 24};
  std::memcpy(bytes.data(), &header, sizeof header);
  // Stored little-endian as B0 A0 02 01, and the binary text shows the bytes in memory order.
  SetField(bytes, 24, 0x0102A0B0);
  VarStringView view = ReadVarString(bytes);
  EXPECT_EQ(view.Text(), "B0A00201");
  SetField(bytes, offsetof(VARSTRING, dwStringFormat), STRINGFORMAT_ASCII);
  // The bytes 41 42 43 00 are "ABC" and a zero, which is not part of the text.
  SetField(bytes, 24, 0x00434241);
  EXPECT_EQ(ReadVarString(bytes).Text(), "ABC");
}

TEST(VarStruct, DeviceClassesAreAZeroSeparatedListEndedByAnEmptyEntry) {
  // The second zero after tapi/phone is the empty entry that ends the list, so the text behind it
  // is dropped although the span covers it.
  const char16_t list[] = u"tapi/line\0tapi/phone\0\0ignored";
  ByteSpan part(reinterpret_cast<const std::uint8_t*>(list), sizeof list);
  EXPECT_EQ(WideTextList(part), (std::vector<std::string>{"tapi/line", "tapi/phone"}));
}

}  // namespace
}  // namespace korvane::tapi::host
