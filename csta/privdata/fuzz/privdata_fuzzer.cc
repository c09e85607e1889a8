// Feeds arbitrary octets to the private-data content decoder, in the primitive
// or the constructed form, then encodes what it read (which must give back the
// octets decoded), prints it, decodes the encoding again, and rebuilds the value
// after a change (an element list emptied must leave exactly its unread tail,
// the octets' end).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "korvane/asn1/ber.h"
#include "korvane/privdata/office_private_data.h"

namespace {

using namespace korvane;

bool Decode(const std::uint8_t* data, std::size_t size, asn1::AsnTag tag,
            privdata::OfficePrivateData& value) {
  asn1::AsnBuf in;
  in.InitForDecode(data, size);
  asn1::AsnFailureContext failure;
  asn1::AsnLen decoded = 0;
  try {
    privdata::DecodeOfficePrivateData(
        value, in, tag, tag == 0x24000000u ? asn1::IndefiniteLength : size, decoded, failure);
  } catch (const asn1::AsnDecodeException&) {
    return false;
  }
  return true;
}

std::vector<std::uint8_t> Encode(const privdata::OfficePrivateData& value) {
  std::vector<std::uint8_t> block(privdata::kPackBufferSize + value.Length());
  asn1::AsnBuf out;
  out.InitForEncode(block.data(), block.size());
  const asn1::AsnLen n = privdata::EncodeOfficePrivateData(value, out);
  if (n != out.DataLength()) std::abort();
  return {out.dataStart, out.dataStart + n};
}

bool Same(const std::vector<std::uint8_t>& encoded, std::span<const std::uint8_t> octets) {
  return std::ranges::equal(encoded, octets);
}

// Changes the structured form, so that it is rebuilt.
void Change(privdata::OfficePrivateData& value) {
  if (value.aclFrame) {
    value.aclFrame->Action ^= 1u;
  } else if (value.officePrivateDataElementList) {
    value.officePrivateDataElementList->Clear();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first octet picks the form; the rest is the content.
  const asn1::AsnTag tag = (data[0] & 1) ? 0x24000000u : 0x04000000u;
  privdata::OfficePrivateData value;
  if (!Decode(data + 1, size - 1, tag, value)) return 0;
  if (value.choiceId == privdata::OfficePrivateData::RawOctetsCid) std::abort();

  const std::vector<std::uint8_t> encoded = Encode(value);
  if (!Same(encoded, value.RawOctets())) std::abort();
  privdata::OfficePrivateData copy = value;
  if (Encode(copy) != encoded) std::abort();

  static char text[32768];
  asn1::obgstream os(text, sizeof text);
  os << value;

  privdata::OfficePrivateData again;
  if (!Decode(encoded.data(), encoded.size(), 0x04000000u, again)) std::abort();
  if (Encode(again) != encoded) std::abort();

  const std::span<const std::uint8_t> raw = value.RawOctets();
  const std::span<const std::uint8_t> tail = value.UnreadTail();
  if (tail.size() > raw.size() || !std::ranges::equal(tail, raw.last(tail.size()))) std::abort();
  Change(copy);
  const std::vector<std::uint8_t> rebuilt = Encode(copy);
  if (value.choiceId == privdata::OfficePrivateData::PrivateDataListCid && !Same(rebuilt, tail))
    std::abort();
  return 0;
}
