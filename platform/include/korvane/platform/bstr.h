// BSTR, the counted UTF-16 string of the COM-like interfaces, and the
// conversions between UTF-16 and the "ANSI code page", which is UTF-8 here.
//
// A BSTR points at its first character; a 32-bit byte length sits just before
// it and a zero character after the last one. A null BSTR is the empty string.
// BSTRs are plain heap blocks: allocate and free from any thread, but one
// string is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace korvane::platform {

using OLECHAR = char16_t;
using BSTR = OLECHAR*;

// Null for a null `text`; otherwise a copy up to its zero terminator.
BSTR SysAllocString(const OLECHAR* text);
// A copy of `length` characters (zeros included); null `text` gives `length`
// zero characters. Null when out of memory.
BSTR SysAllocStringLen(const OLECHAR* text, std::uint32_t length);
void SysFreeString(BSTR text);
// Characters in the string (0 for null).
std::uint32_t SysStringLen(BSTR text);

struct BstrDeleter {
  void operator()(OLECHAR* text) const { SysFreeString(text); }
};
using UniqueBstr = std::unique_ptr<OLECHAR, BstrDeleter>;

// UTF-16 to UTF-8 and back; an unpaired surrogate or a malformed UTF-8
// sequence becomes U+FFFD.
std::string Utf16ToAnsi(std::u16string_view text);
std::u16string AnsiToUtf16(std::string_view text);

// The BSTR's characters as UTF-8 (empty for null).
std::string AnsiFromBstr(BSTR text);
// A new BSTR that the caller frees.
BSTR BstrFromAnsi(std::string_view text);

}  // namespace korvane::platform
