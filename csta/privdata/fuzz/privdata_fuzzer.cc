// Feeds arbitrary octets to the private-data content decoder, in the primitive
// or the constructed form, then encodes what it read, prints it, and decodes the
// encoding again.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
  std::vector<std::uint8_t> block(4096);
  asn1::AsnBuf out;
  out.InitForEncode(block.data(), block.size());
  const asn1::AsnLen n = privdata::EncodeOfficePrivateData(value, out);
  if (n > privdata::kPackBufferSize || n != out.DataLength()) std::abort();
  return {out.dataStart, out.dataStart + n};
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
  privdata::OfficePrivateData copy = value;
  if (Encode(copy) != encoded) std::abort();

  static char text[32768];
  asn1::obgstream os(text, sizeof text);
  os << value;

  privdata::OfficePrivateData again;
  if (!Decode(encoded.data(), encoded.size(), 0x04000000u, again)) std::abort();
  Encode(again);
  return 0;
}
