#include "fan_out_unit.h"

#include <algorithm>

#include "korvane/codec.h"

namespace korvane::dispatcher {

namespace {

constexpr std::size_t kCrossRefLength = 2;

}  // namespace

bool CFanOutUnit::Prepare(const CSTA3V6::CSTAMsg& message, asn1::AsnOcts& crossRef) {
  static constexpr char kLow[kCrossRefLength] = {0x00, 0x00};
  static constexpr char kHigh[kCrossRefLength] = {'\xFF', '\xFF'};
  std::array<std::uint8_t, codec::kEncodeBlockSize> probe;
  crossRef.Init(kLow, kCrossRefLength);
  const std::size_t probeLength = codec::EncodeMessage(message, probe.data(), probe.size());
  crossRef.Init(kHigh, kCrossRefLength);
  length_ = codec::EncodeMessage(message, buffer_.data(), buffer_.size());
  if (length_ == 0 || probeLength != length_) return false;
  const auto first = std::mismatch(buffer_.begin(), buffer_.begin() + length_, probe.begin());
  offset_ = static_cast<std::size_t>(first.first - buffer_.begin());
  // Exactly the two octets differ, side by side.
  return offset_ + kCrossRefLength <= length_ && buffer_[offset_ + 1] != probe[offset_ + 1] &&
         std::equal(buffer_.begin() + offset_ + kCrossRefLength, buffer_.begin() + length_,
                    probe.begin() + offset_ + kCrossRefLength);
}

std::span<const std::uint8_t> CFanOutUnit::For(const std::vector<std::uint8_t>& crossRef) {
  if (crossRef.size() != kCrossRefLength) return {};
  std::copy(crossRef.begin(), crossRef.end(), buffer_.begin() + offset_);
  return {buffer_.data(), length_};
}

}  // namespace korvane::dispatcher
