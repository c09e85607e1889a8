/*
 * Stores a BIT STRING as packed octets plus a bit count and converts it to and from BER. Encoding
 * runs backwards: BEnc has the content written first, then puts the length and the tag in front of
 * it. Decoding runs forwards: BDec reads tag and length, then BDecContent copies primitive content
 * directly or gathers constructed content in buf.fragments and joins it. bits_ is null when
 * bitCount_ is 0, so the count guards the bit accesses.
 */
#include "korvane/asn1/asn_bits.h"

#include <cstring>

#include "constructed_string.h"

namespace korvane::asn1 {
namespace {

std::unique_ptr<unsigned char[]> CopyOctets(const void* octets, std::size_t n) {
  if (n == 0) return nullptr;
  auto storage = std::make_unique_for_overwrite<unsigned char[]>(n);
  std::memcpy(storage.get(), octets, n);
  return storage;
}

}  // namespace

AsnBits::AsnBits(AsnBits&& other) noexcept
    : AsnType(other), bits_(std::move(other.bits_)), bitCount_(other.bitCount_) {
  // bits_ is now null, so a count left behind would let GetBit read through a null pointer.
  other.bitCount_ = 0;
}

AsnBits& AsnBits::operator=(AsnBits&& other) noexcept {
  if (this != &other) {
    bits_ = std::move(other.bits_);
    bitCount_ = other.bitCount_;
    other.bitCount_ = 0;
  }
  return *this;
}

void AsnBits::Assign(const void* octets, std::size_t bitCount) {
  if (bits_ && octets == bits_.get()) return;
  bits_ = CopyOctets(octets, (bitCount + 7) / 8);
  bitCount_ = bitCount;
}

void AsnBits::Assign(std::size_t bitCount) {
  std::size_t n = (bitCount + 7) / 8;
  bits_ = n == 0 ? nullptr : std::make_unique<unsigned char[]>(n);
  bitCount_ = bitCount;
}

// Bit 0 is the top bit of the first octet: i = 10 selects octet 1 and mask 0x20. An index past the
// end is ignored; the string does not grow.
void AsnBits::SetBit(std::size_t i, bool on) {
  if (i >= bitCount_) return;
  auto mask = static_cast<unsigned char>(0x80u >> (i % 8));
  if (on) {
    bits_[i / 8] |= mask;
  } else {
    bits_[i / 8] &= static_cast<unsigned char>(~mask);
  }
}

bool AsnBits::GetBit(std::size_t i) const {
  if (i >= bitCount_) return false;
  return (bits_[i / 8] & (0x80u >> (i % 8))) != 0;
}

// True for a string whose bits are all clear, not just for one without bits.
bool AsnBits::IsEmpty() const {
  for (std::size_t i = 0; i < bitCount_; ++i) {
    if (GetBit(i)) return false;
  }
  return true;
}

AsnLen AsnBits::BEncContent(AsnBuf& buf) const {
  std::size_t n = OctetLen();
  buf.PutSegRvs(bits_.get(), n);
  // Written after the octets, so it stands before them in the output: 10 bits take 2 octets and
  // leave 6 unused bits.
  buf.PutByteRvs(static_cast<unsigned char>(bitCount_ % 8 == 0 ? 0 : 8 - bitCount_ % 8));
  return n + 1;
}

AsnLen AsnBits::BEnc(AsnBuf& buf) const {
  AsnLen len = BEncContent(buf);
  len += BEncDefLen(buf, len);
  buf.PutByteRvs(0x03);
  return len + 1;
}

void AsnBits::BDecContent(AsnBuf& buf, AsnTag tag, AsnLen length, AsnLen& bytesDecoded,
                          AsnFailureContext& failure) {
  if ((tag & kConstructedTagBit) == 0) {
    // An empty content lacks even the unused-bits octet: not valid BER.
    if (length == 0) failure.Raise(kBitsPrimitiveBad);
    bytesDecoded += length;
    unsigned unused = buf.GetByte();
    // The unused-bits octet is part of length but not of the bits: content 04 F0 gives n = 1,
    // unused = 4 and a bit count of 4.
    AsnLen n = length - 1;
    if (buf.readError || unused >= 8 || 8 * n < unused || n > buf.OctetsLeft()) {
      failure.Raise(kBitsPrimitiveBad);
    }
    AsnLen taken = n;
    bits_ = CopyOctets(buf.GetSeg(taken), static_cast<std::size_t>(n));
    bitCount_ = static_cast<std::size_t>(8 * n - unused);
    return;
  }
  buf.fragments.Clear();
  unsigned unused = 0;
  internal::GatherFragments(buf, internal::kBitStringForm, length, bytesDecoded, failure, unused);
  AsnLen n = buf.fragments.TotalLength();
  if (unused >= 8 || unused > 8 * n) failure.Raise(kBitsPrimitiveBad);
  std::unique_ptr<unsigned char[]> storage;
  if (n != 0) {
    storage = std::make_unique_for_overwrite<unsigned char[]>(static_cast<std::size_t>(n));
    buf.fragments.CopyJoined(storage.get());
  }
  // Replaced only after the checks and the allocation, so a failure up to here leaves the old
  // value whole.
  bits_ = std::move(storage);
  bitCount_ = static_cast<std::size_t>(8 * n - unused);
}

void AsnBits::BDec(AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure) {
  AsnTag tag = BDecTag(buf, bytesDecoded, failure);
  if (tag != kTag && tag != kConstructedTag) failure.Raise(kBitsBadTag);
  AsnLen len = BDecLen(buf, bytesDecoded, failure);
  BDecContent(buf, tag, len, bytesDecoded, failure);
}

void AsnBits::Print(obgstream& os) const {
  os << " = ";
  if (os.tagMode) os << "<BITS>";
  os << "'";
  for (std::size_t i = 0; i < bitCount_; ++i) os.put(GetBit(i) ? '1' : '0');
  os << "'B";
  if (os.tagMode) os << "</BITS>";
  os << os.RemOpen() << " -- NrBits = " << bitCount_ << " --" << os.RemClose();
}

}  // namespace korvane::asn1
