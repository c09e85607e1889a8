/*
 * Reads the variable-size structures that TAPI fills in: it searches a provider list for a file
 * name and takes a device id out of a VARSTRING. Nothing in them is believed unchecked. UsedSize
 * tests the header first, then Inside tests each range against the used size before it is read. A
 * structure that fails gives no match or no id.
 */
#include "korvane/provider_ui/tapi_answers.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace korvane::provider_ui {
namespace {

using tapi::DWORD;

// memcpy, because an offset from the answer need not be aligned for a DWORD. The range is not
// checked here; the caller must have done it.
DWORD FieldAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
  DWORD value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// dwUsedSize of a header that keeps the buffer's dwTotalSize and its own fixed part; 0 when
// it breaks either.
std::size_t UsedSize(std::span<const std::uint8_t> bytes, std::size_t fixedSize) {
  if (bytes.size() < fixedSize || FieldAt(bytes, 0) != bytes.size()) return 0;
  // dwTotalSize, dwNeededSize and dwUsedSize lead the structure with four bytes each, hence offset
  // 8.
  const DWORD used = FieldAt(bytes, 8);
  return used >= fixedSize && used <= bytes.size() ? used : 0;
}

// offset + size within used, in 64 bits so that no sum wraps.
bool Inside(std::uint64_t offset, std::uint64_t size, std::size_t used) {
  // In 32 bits, offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 and pass; here the sum is
  // 0x100000010 and fails.
  return offset + size <= used;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// Either separator counts: "C:\dir/a.tsp" gives "a.tsp", and a path that ends in a separator gives
// an empty name.
std::string_view FileNamePart(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool ProviderListHasFile(std::span<const std::uint8_t> list, std::string_view fileName) {
  const std::size_t used = UsedSize(list, sizeof(tapi::LINEPROVIDERLIST));
  if (used == 0) return false;
  const DWORD count = FieldAt(list, offsetof(tapi::LINEPROVIDERLIST, dwNumProviders));
  const DWORD entriesAt = FieldAt(list, offsetof(tapi::LINEPROVIDERLIST, dwProviderListOffset));
  for (DWORD n = 0; n < count; ++n) {
    const std::uint64_t entry =
        entriesAt + static_cast<std::uint64_t>(n) * sizeof(tapi::LINEPROVIDERENTRY);
    // Entries lie in ascending order, so after the first one outside all later ones are outside
    // too. This also bounds the loop when count is far too large.
    if (!Inside(entry, sizeof(tapi::LINEPROVIDERENTRY), used)) break;
    const DWORD size =
        FieldAt(list, entry + offsetof(tapi::LINEPROVIDERENTRY, dwProviderFilenameSize));
    const DWORD offset =
        FieldAt(list, entry + offsetof(tapi::LINEPROVIDERENTRY, dwProviderFilenameOffset));
    // A bad name spoils only its own entry, so the search goes on.
    if (size == 0 || !Inside(offset, size, used)) continue;
    const auto* text = reinterpret_cast<const char*>(list.data() + offset);
    // strnlen stops at size, so a name without a terminator is not read past its range.
    const std::string_view name(text, ::strnlen(text, size));
    if (SameIgnoringCase(FileNamePart(name), fileName)) return true;
  }
  return false;
}

std::optional<tapi::DWORD> DeviceIdOfVarString(std::span<const std::uint8_t> varString) {
  const std::size_t used = UsedSize(varString, sizeof(tapi::VARSTRING));
  if (used == 0) return std::nullopt;
  const DWORD offset = FieldAt(varString, offsetof(tapi::VARSTRING, dwStringOffset));
  if (!Inside(offset, sizeof(DWORD), used)) return std::nullopt;
  return FieldAt(varString, offset);
}

}  // namespace korvane::provider_ui
