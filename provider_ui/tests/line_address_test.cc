// The line address through the caller's lineGetAddressCaps: the buffer growing to what the
// provider needs, failed calls, and answers whose sizes and offsets do not hold.
#include "korvane/provider_ui/line_address.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

#include "korvane/provider_ui/gen_funcs.h"

namespace korvane::provider_ui {
namespace {

using tapi::DWORD;
using tapi::LINEADDRESSCAPS;
using tapi::LONG;
using namespace std::string_view_literals;

// What the fake provider answers: it writes the address behind the fixed part when the
// buffer holds it, and says what it needs either way.
struct FakeProvider {
  // Takes (4 + 1) * 2 = 10 bytes in the answer, terminating zero included.
  std::u16string address = u"4711";
  // A negative value is an error, returned before anything is written to the buffer.
  LONG result = 0;
  // Gains one entry per call, so its length also tells how often the provider was asked.
  std::vector<DWORD> sizesAsked;
  std::vector<DWORD> addressIds;
};
// The callback has no parameter for a context, so it finds its fake here. The test points it at a
// local object and must clear it before that object goes away.
FakeProvider* provider = nullptr;

LONG FakeGetAddressCaps(tapi::HLINEAPP, DWORD, DWORD addressId, DWORD, DWORD,
                        LINEADDRESSCAPS* caps) {
  provider->sizesAsked.push_back(caps->dwTotalSize);
  provider->addressIds.push_back(addressId);
  if (provider->result < 0) return provider->result;
  const DWORD bytes = static_cast<DWORD>((provider->address.size() + 1) * 2);
  const DWORD needed = static_cast<DWORD>(sizeof(LINEADDRESSCAPS)) + bytes;
  caps->dwNeededSize = needed;
  caps->dwUsedSize = sizeof(LINEADDRESSCAPS);
  // Too small a buffer still returns success, and only dwNeededSize shows that the address is
  // missing.
  if (caps->dwTotalSize >= needed) {
    std::memcpy(reinterpret_cast<char*>(caps) + sizeof(LINEADDRESSCAPS), provider->address.c_str(),
                bytes);
    caps->dwAddressOffset = sizeof(LINEADDRESSCAPS);
    caps->dwAddressSize = bytes;
    caps->dwUsedSize = needed;
  }
  return provider->result;
}

// The first call asks with the fixed part alone, 228 bytes, learns that 10 more are needed and
// repeats with 238. The size is kept for the whole process, so the next lookup needs one call, and
// the first expectation holds only if no earlier test in the process has made the buffer grow.
TEST(LineAddressTest, TheBufferGrowsOnceToWhatTheProviderNeedsAndStaysThatLarge) {
  FakeProvider fake;
  provider = &fake;
  EXPECT_EQ(CGenFuncs::GetLineAddress(FakeGetAddressCaps, nullptr, 3, 0x00020002), "4711");
  EXPECT_EQ(fake.sizesAsked, (std::vector<DWORD>{228, 238}));
  EXPECT_EQ(fake.addressIds, (std::vector<DWORD>{0, 0}));
  EXPECT_EQ(CGenFuncs::GetLineAddress(FakeGetAddressCaps, nullptr, 3, 0x00020002), "4711");
  EXPECT_EQ(fake.sizesAsked.back(), 238u) << "remembered for the process";
  EXPECT_EQ(fake.sizesAsked.size(), 3u);

  // The buffer is large enough by now, so this is a plain failure: it gives an empty address, as a
  // missing function does.
  fake.result = tapi::LINEERR_STRUCTURETOOSMALL;
  EXPECT_EQ(CGenFuncs::GetLineAddress(FakeGetAddressCaps, nullptr, 3, 0x00020002), "");
  EXPECT_EQ(CGenFuncs::GetLineAddress(nullptr, nullptr, 3, 0x00020002), "");
  provider = nullptr;
}

// The fixed part, then `tail` as UTF-16 (sizes and offsets in bytes).
std::vector<std::uint8_t> Caps(DWORD total, DWORD used, DWORD offset, DWORD size,
                               std::u16string_view tail = {}) {
  // The real length follows the tail alone, so `total` and `used` can contradict it.
  std::vector<std::uint8_t> buffer(sizeof(LINEADDRESSCAPS) + tail.size() * 2, 0);
  auto put = [&buffer](std::size_t at, DWORD value) { std::memcpy(&buffer[at], &value, 4); };
  put(offsetof(LINEADDRESSCAPS, dwTotalSize), total);
  put(offsetof(LINEADDRESSCAPS, dwUsedSize), used);
  put(offsetof(LINEADDRESSCAPS, dwAddressOffset), offset);
  put(offsetof(LINEADDRESSCAPS, dwAddressSize), size);
  std::memcpy(buffer.data() + sizeof(LINEADDRESSCAPS), tail.data(), tail.size() * 2);
  return buffer;
}

// The usual tail is 8 characters, 16 bytes, of which the address covers 10: four digits and a
// zero. The wrapping cases would fool a check that adds in 32 bits: 0xFFFFFFFF + 4 comes out as 3,
// well inside the buffer. "2001" read as 8-bit text would end after the "2", whose high byte is 0.
// The last buffer, 40 bytes, is too short for the size fields to be relied on.
TEST(LineAddressTest, SizesAndOffsetsAreCheckedBeforeAnythingIsCopied) {
  constexpr DWORD kFixed = sizeof(LINEADDRESSCAPS);
  const struct {
    const char* what;
    std::vector<std::uint8_t> buffer;
    const char* address;
  } cases[] = {
      {"good", Caps(kFixed + 16, kFixed + 16, kFixed, 10, u"1234\0xyz"sv), "1234"},
      {"no terminating zero", Caps(kFixed + 8, kFixed + 8, kFixed, 8, u"5678"), "5678"},
      {"no address", Caps(kFixed + 8, kFixed + 8, 0, 0, u"5678"), ""},
      {"beyond dwUsedSize", Caps(kFixed + 16, kFixed + 4, kFixed, 10, u"1234\0xyz"sv), ""},
      {"dwUsedSize beyond the buffer", Caps(kFixed + 16, kFixed + 17, kFixed, 10, u"1234\0xyz"sv),
       ""},
      {"dwTotalSize changed", Caps(kFixed + 32, kFixed + 16, kFixed, 10, u"1234\0xyz"sv), ""},
      {"offset wraps around", Caps(kFixed + 16, kFixed + 16, 0xFFFFFFFF, 4, u"1234\0xyz"sv), ""},
      {"size wraps around", Caps(kFixed + 16, kFixed + 16, kFixed, 0xFFFFFFFF, u"1234\0xyz"sv), ""},
      {"read as UTF-16, not as 8-bit text", Caps(kFixed + 10, kFixed + 10, kFixed, 10, u"2001\0"sv),
       "2001"},
      {"shorter than the fixed part", std::vector<std::uint8_t>(40, 0), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddressOfLineAddressCaps(c.buffer), c.address) << c.what;
  }
}

}  // namespace
}  // namespace korvane::provider_ui
