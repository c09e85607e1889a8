// The one writer of TAPI's variable-size structures (LINEDEVCAPS, LINEADDRESSCAPS, VARSTRING,
// and the status and phone structures): the caller writes the fixed fields itself, whatever
// dwTotalSize is; each variable part is appended behind what is used only when it fits whole
// (dwTotalSize >= dwUsedSize + its size), else it is skipped and the next part is still
// tried; dwNeededSize counts every part, fitting or not, and saturates at 0xFFFFFFFF.
//
// Layout shared by all of them: dwTotalSize at 0, dwNeededSize at 4, dwUsedSize at 8; each
// part has a size field and an offset field in the fixed part.
//
// Thread rules: none; the structure must stay alive and hold dwTotalSize bytes (TAPI's
// contract) while the writer is in use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

class VarStructWriter {
 public:
  // dwUsedSize = min(dwTotalSize, fixedSize), dwNeededSize = fixedSize. A dwTotalSize below
  // 12 leaves the header alone apart from the fields inside it.
  VarStructWriter(void* structure, std::size_t fixedSize);

  // Appends size bytes of data as one part and sets *sizeField and *offsetField (pointers
  // into the structure's fixed part) when it fits; true when it was written.
  bool Append(const void* data, std::uint64_t size, tapi::DWORD* sizeField,
              tapi::DWORD* offsetField);
  // A wide-character string with its terminating zero (2 bytes a character).
  bool AppendWide(std::u16string_view text, tapi::DWORD* sizeField, tapi::DWORD* offsetField);
  // A part written by the caller: the place for size bytes behind what is used (zeroed),
  // or null when it does not fit; counted as needed either way.
  std::uint8_t* Reserve(std::uint64_t size, tapi::DWORD* sizeField, tapi::DWORD* offsetField);
  // Counts size as needed without writing anything.
  void AddNeeded(std::uint64_t size);

  tapi::DWORD TotalSize() const { return total_; }
  tapi::DWORD UsedSize() const;
  tapi::DWORD NeededSize() const;
  bool Fits(std::uint64_t size) const { return used_ + size <= total_; }

 private:
  void WriteHeader();

  std::uint8_t* base_;
  tapi::DWORD total_;
  std::uint64_t used_;
  std::uint64_t needed_;
};

// The wide-character form (UTF-16) of a single-byte text, character by character.
std::u16string WideOf(std::string_view text);

}  // namespace korvane::provider
