/*
 * Fills a TAPI structure of variable size: the variable parts go one after another behind the
 * fixed part, and the structure notes each one's size and offset. Reserve does this for both
 * append methods. It raises the needed size before it looks for room, so a caller whose buffer is
 * too small still learns how much to bring. The header is rewritten after each change.
 */
#include "korvane/provider_tsp/var_struct_writer.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace korvane::provider {
namespace {

constexpr std::uint64_t kMaxSize = std::numeric_limits<tapi::DWORD>::max();

tapi::DWORD Saturated(std::uint64_t size) {
  return static_cast<tapi::DWORD>(std::min(size, kMaxSize));
}

}  // namespace

VarStructWriter::VarStructWriter(void* structure, std::size_t fixedSize)
    : base_(static_cast<std::uint8_t*>(structure)), total_(0), used_(0), needed_(fixedSize) {
  std::memcpy(&total_, base_, sizeof total_);
  // A total of 100 for a fixed part of 200 starts with 100 used and 200 needed.
  used_ = std::min<std::uint64_t>(total_, fixedSize);
  WriteHeader();
}

tapi::DWORD VarStructWriter::UsedSize() const { return Saturated(used_); }
tapi::DWORD VarStructWriter::NeededSize() const { return Saturated(needed_); }

void VarStructWriter::AddNeeded(std::uint64_t size) {
  // Addend and sum are both capped at 0xFFFFFFFF, so a huge size cannot wrap the sum to a small
  // one.
  needed_ = std::min(needed_ + std::min(size, kMaxSize), kMaxSize);
  WriteHeader();
}

std::uint8_t* VarStructWriter::Reserve(std::uint64_t size, tapi::DWORD* sizeField,
                                       tapi::DWORD* offsetField) {
  AddNeeded(size);
  if (!Fits(size)) return nullptr;
  std::uint8_t* place = base_ + used_;
  std::memset(place, 0, static_cast<std::size_t>(size));
  *sizeField = static_cast<tapi::DWORD>(size);
  *offsetField = static_cast<tapi::DWORD>(used_);
  used_ += size;
  WriteHeader();
  return place;
}

bool VarStructWriter::Append(const void* data, std::uint64_t size, tapi::DWORD* sizeField,
                             tapi::DWORD* offsetField) {
  std::uint8_t* place = Reserve(size, sizeField, offsetField);
  if (place == nullptr) return false;
  // For size 0 the data may be null, which memcpy must not be given.
  if (size != 0) std::memcpy(place, data, static_cast<std::size_t>(size));
  return true;
}

bool VarStructWriter::AppendWide(std::u16string_view text, tapi::DWORD* sizeField,
                                 tapi::DWORD* offsetField) {
  const std::uint64_t size = (text.size() + 1) * sizeof(char16_t);
  std::uint8_t* place = Reserve(size, sizeField, offsetField);
  if (place == nullptr) return false;
  // Only the characters are copied, as Reserve has zeroed the place and so set the terminator:
  // "100" takes 8 bytes, 6 of them copied.
  std::memcpy(place, text.data(), text.size() * sizeof(char16_t));
  return true;
}

void VarStructWriter::WriteHeader() {
  // The three header words lie inside every fixed part; a buffer shorter than a word gets
  // only the words it holds.
  const tapi::DWORD needed = NeededSize();
  const tapi::DWORD used = UsedSize();
  if (total_ >= 8) std::memcpy(base_ + 4, &needed, sizeof needed);
  if (total_ >= 12) std::memcpy(base_ + 8, &used, sizeof used);
}

std::u16string WideOf(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  // Without the step through unsigned char, a signed char 0xE4 would widen to 0xFFE4 instead of
  // 0x00E4.
  for (char c : text) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return wide;
}

}  // namespace korvane::provider
