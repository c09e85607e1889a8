/*
 * Converts text between UTF-8 and UTF-16 and manages length-prefixed BSTR blocks. Both conversions
 * go through single code points: one side is decoded to a char32_t, with malformed input becoming
 * U+FFFD, and the other side is appended from it. A BSTR points just past a 32-bit byte count in
 * its malloc block, so the length is read and the block freed by stepping back over that count. A
 * null BSTR is read as empty text.
 */
#include "korvane/platform/bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace korvane::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Valid only for a non-null pointer from SysAllocStringLen; for other memory the four bytes in
// front are not a byte count.
std::uint32_t* HeaderOf(BSTR text) { return reinterpret_cast<std::uint32_t*>(text) - 1; }

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void AppendUtf16(char32_t c, std::u16string* out) {
  if (c < 0x10000) {
    out->push_back(static_cast<char16_t>(c));
  } else {
    // Above U+FFFF the remaining 20 bits are split in two halves: U+1F600 leaves 0xF600, whose top
    // ten bits 0x3D give 0xD83D and low ten bits 0x200 give 0xDC00 + 0x200 = 0xDE00.
    c -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// Decodes one UTF-8 sequence at text[*pos]; advances past it.
char32_t DecodeUtf8(std::string_view text, size_t* pos) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(*pos);
  // 0xC0 and 0xC1 could only begin overlong forms and 0xF5 upwards only values past U+10FFFF, so
  // they are refused here together with stray continuation bytes.
  int extra = lead < 0x80                   ? 0
              : lead >= 0xC2 && lead < 0xE0 ? 1
              : lead >= 0xE0 && lead < 0xF0 ? 2
              : lead >= 0xF0 && lead < 0xF5 ? 3
                                            : -1;
  if (extra < 0) {
    ++*pos;
    return kReplacement;
  }
  char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    size_t at = *pos + static_cast<size_t>(i);
    // On a broken sequence the position stops at the offending byte, which is then decoded afresh:
    // E2 41 gives U+FFFD and then 'A'.
    if (at >= text.size() || (byte(at) & 0xC0) != 0x80) {
      *pos = at;
      return kReplacement;
    }
    c = c << 6 | (byte(at) & 0x3F);
  }
  *pos += static_cast<size_t>(extra) + 1;
  static constexpr char32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, surrogates and values past U+10FFFF. E0 80 80 decodes to 0, below the
  // three-byte minimum 0x800, and the whole sequence becomes one U+FFFD.
  if (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return kReplacement;
  return c;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* text) {
  if (text == nullptr) return nullptr;
  return SysAllocStringLen(text,
                           static_cast<std::uint32_t>(std::char_traits<char16_t>::length(text)));
}

BSTR SysAllocStringLen(const OLECHAR* text, std::uint32_t length) {
  // Keeps the 32-bit products below from wrapping: the largest length let through, 2147483643,
  // makes (length + 1) * 2 equal 4294967288, which still fits.
  if (length > (std::numeric_limits<std::uint32_t>::max() - 8) / 2) return nullptr;
  auto* block = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) + (length + 1) * 2));
  if (block == nullptr) return nullptr;
  // The count is in bytes and leaves out the terminator, so "abc" stores 6.
  block[0] = length * 2;
  BSTR chars = reinterpret_cast<BSTR>(block + 1);
  if (text != nullptr) {
    std::memcpy(chars, text, length * 2);
  } else {
    std::memset(chars, 0, length * 2);
  }
  chars[length] = 0;
  return chars;
}

void SysFreeString(BSTR text) {
  if (text != nullptr) std::free(HeaderOf(text));
}

std::uint32_t SysStringLen(BSTR text) { return text == nullptr ? 0 : *HeaderOf(text) / 2; }

std::string Utf16ToAnsi(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      // Joins a surrogate pair and steps over its second half: D83D DE00 gives 0x10000 + 0xF400 +
      // 0x200 = U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c < 0xE000) {
      c = kReplacement;
    }
    AppendUtf8(c, &out);
  }
  return out;
}

std::u16string AnsiToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) AppendUtf16(DecodeUtf8(text, &pos), &out);
  return out;
}

std::string AnsiFromBstr(BSTR text) {
  // The length comes from the header and not from a search for a terminator, so zero characters
  // inside the text are kept.
  return Utf16ToAnsi(std::u16string_view(text == nullptr ? u"" : text, SysStringLen(text)));
}

BSTR BstrFromAnsi(std::string_view text) {
  std::u16string wide = AnsiToUtf16(text);
  return SysAllocStringLen(wide.data(), static_cast<std::uint32_t>(wide.size()));
}

}  // namespace korvane::platform
