#include "fan_out_unit.h"

#include <algorithm>

#include "event_unit.h"
#include "korvane/codec.h"

namespace korvane::dispatcher {

namespace {

constexpr std::size_t kCrossRefLength = 2;
constexpr char kLow[kCrossRefLength] = {0x00, 0x00};
constexpr char kHigh[kCrossRefLength] = {'\xFF', '\xFF'};
// The cross reference under kHigh as the encoder writes it: [APPLICATION 21], two octets.
constexpr std::uint8_t kHighElement[] = {0x55, 0x02, 0xFF, 0xFF};

}  // namespace

bool CFanOutUnit::Prepare(const CEventUnit& unit) {
  length_ = unit.LengthWith(kCrossRefLength);
  if (length_ > buffer_.size()) return false;
  offset_ = unit.WriteWith(std::span(reinterpret_cast<const std::uint8_t*>(kHigh), kCrossRefLength),
                           buffer_);
  return true;
}

bool CFanOutUnit::Prepare(const CSTA3V6::CSTAMsg& message, asn1::AsnOcts& crossRef) {
  crossRef.Init(kHigh, kCrossRefLength);
  length_ = codec::EncodeMessage(message, buffer_.data(), buffer_.size());
  if (length_ == 0) return false;
  const auto encoded = buffer_.begin() + static_cast<std::ptrdiff_t>(length_);
  // Found once, the element is the cross reference: no second encoding is needed.
  const auto element =
      std::search(buffer_.begin(), encoded, std::begin(kHighElement), std::end(kHighElement));
  if (element != encoded && std::search(element + 1, encoded, std::begin(kHighElement),
                                        std::end(kHighElement)) == encoded) {
    offset_ = static_cast<std::size_t>(element - buffer_.begin()) + 2;
    return true;
  }
  return PrepareByProbe(message, crossRef);
}

// Encodes again under another cross reference and takes the place where the two differ.
bool CFanOutUnit::PrepareByProbe(const CSTA3V6::CSTAMsg& message, asn1::AsnOcts& crossRef) {
  std::array<std::uint8_t, codec::kEncodeBlockSize> probe;
  crossRef.Init(kLow, kCrossRefLength);
  const std::size_t probeLength = codec::EncodeMessage(message, probe.data(), probe.size());
  crossRef.Init(kHigh, kCrossRefLength);
  if (probeLength != length_) return false;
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
