// Fuzz target: the identifier, length and end-of-contents readers and the
// decoders of the primitive value classes. Every value that decodes must encode
// back to octets that decode to an equal value, and must print.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "korvane/asn1/runtime.h"
#include "korvane/codec_testing/fuzz_warnings.h"

namespace korvane::asn1 {
namespace {

// False means the decoder refused the input by throwing, which is a normal outcome here. The
// exception must carry a negative code, so 0 or more aborts.
template <typename T>
bool Decode(const std::uint8_t* data, std::size_t size, T& value) {
  AsnBuf buf;
  buf.InitForDecode(data, size);
  AsnFailureContext failure;
  AsnLen count = 0;
  try {
    value.BDec(buf, count, failure);
  } catch (const AsnDecodeException& e) {
    if (e.code() >= 0) std::abort();
    return false;
  }
  // A decoder may count more octets than it was given only if the buffer has flagged a read error.
  if (count > size && !buf.ReadError()) std::abort();
  return true;
}

// Input that does not decode ends the check quietly. The printed text is not compared with
// anything; printing only has to run.
template <typename T, typename Same>
void RoundTrip(const std::uint8_t* data, std::size_t size, Same same) {
  T value;
  if (!Decode(data, size, value)) return;
  char text[1024];
  obgstream os(text, sizeof text);
  os << value;

  // An encoding may be at most 16 octets longer than the input; one that does not fit shows up as
  // a write error and aborts.
  std::vector<unsigned char> block(size + 16);
  AsnBuf out;
  out.InitForEncode(block.data(), block.size());
  AsnLen len = value.BEnc(out);
  if (out.WriteError() || len != out.DataLength()) std::abort();
  T back;
  if (!Decode(out.dataStart, out.DataLength(), back) || !same(value, back)) std::abort();
}

// Contents are not skipped after a length: in 02 01 05 the 02 is read as a tag, 01 as its length
// and 05 as the next tag.
void ReadPrimitives(const std::uint8_t* data, std::size_t size) {
  AsnBuf buf;
  buf.InitForDecode(data, size);
  AsnFailureContext failure;
  AsnLen count = 0;
  try {
    while (buf.OctetsLeft() > 0) {
      if (buf.PeekByte() == 0) {
        BDecEoc(buf, count, failure);
      } else {
        BDecTag(buf, count, failure);
        BDecLen(buf, count, failure);
      }
    }
    if (count != size) std::abort();  // every octet counted exactly once
  } catch (const AsnDecodeException& e) {
    if (e.code() >= 0) std::abort();
  }
}

}  // namespace
}  // namespace korvane::asn1

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::asn1;
  ReadPrimitives(data, size);
  RoundTrip<AsnInt>(data, size,
                    [](const AsnInt& a, const AsnInt& b) { return a.Value() == b.Value(); });
  RoundTrip<AsnEnum>(data, size,
                     [](const AsnEnum& a, const AsnEnum& b) { return a.Value() == b.Value(); });
  RoundTrip<AsnBool>(data, size,
                     [](const AsnBool& a, const AsnBool& b) { return a.Value() == b.Value(); });
  // A NULL carries no value, so decoding again is all there is to compare.
  RoundTrip<AsnNull>(data, size, [](const AsnNull&, const AsnNull&) { return true; });
  // Besides equality, this requires a zero octet right behind the contents.
  RoundTrip<AsnOcts>(data, size, [](const AsnOcts& a, const AsnOcts& b) {
    return a == b && a.Octets()[a.Length()] == 0;
  });
  RoundTrip<AsnBits>(data, size, [](const AsnBits& a, const AsnBits& b) {
    // Checked first, so that the loop below asks both values only for bits they have.
    if (a.BitLen() != b.BitLen()) return false;
    for (std::size_t i = 0; i < a.BitLen(); ++i) {
      if (a.GetBit(i) != b.GetBit(i)) return false;
    }
    return true;
  });
  RoundTrip<AsnOid>(data, size, [](const AsnOid& a, const AsnOid& b) { return a == b; });
  return 0;
}
