/*
 * Stores an OBJECT IDENTIFIER in its encoded content form and converts arcs to that form.
 * OidFromArcs packs the arcs into a local work area and hands the result to Assign, so encoding,
 * decoding and comparing merely copy or compare octets. An empty identifier has a null octets_ and
 * length_ 0.
 */
#include "korvane/asn1/asn_oid.h"

#include <cstring>

namespace korvane::asn1 {
namespace {

// Room for eleven arcs: ten subidentifiers, the first up to 6 base-128 octets
// (40 * arc 1 + arc 2 may exceed 32 bits), the others up to 5.
constexpr std::size_t kOidWorkArea = 64;

// Writes value in base 128, highest group first, with the top bit set on all octets but the last:
// 218 becomes 81 5A. The loop collects the groups lowest first, so they are reversed on output.
// Zero still yields one octet, and ten groups hold any 64-bit value.
std::size_t PutSubidentifier(unsigned char* out, std::uint64_t value) {
  unsigned char groups[10];
  std::size_t n = 0;
  do {
    groups[n++] = static_cast<unsigned char>(value & 0x7Fu);
    value >>= 7;
  } while (value != 0);
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = static_cast<unsigned char>(groups[n - 1 - i] | (i + 1 < n ? 0x80u : 0u));
  }
  return n;
}

std::unique_ptr<unsigned char[]> CopyOctets(const void* octets, std::size_t n) {
  if (n == 0) return nullptr;
  auto storage = std::make_unique_for_overwrite<unsigned char[]>(n);
  std::memcpy(storage.get(), octets, n);
  return storage;
}

}  // namespace

void OidFromArcs(AsnOid& oid, std::span<const std::int64_t> arcs) {
  std::uint64_t values[kMaxOidArcs];
  std::size_t count = 0;
  for (std::int64_t arc : arcs) {
    // A negative arc ends the list, and arcs beyond kMaxOidArcs are dropped.
    if (arc < 0 || count == kMaxOidArcs) break;
    values[count++] = static_cast<std::uint32_t>(arc);
  }
  unsigned char work[kOidWorkArea];
  std::size_t len = 0;
  if (count > 0) {
    // The first two arcs share one subidentifier: 1, 3, 12, 0, 218 starts with 40 * 1 + 3 = 43 and
    // becomes 2B 0C 00 81 5A. A single arc is encoded as if the second were 0.
    len += PutSubidentifier(work, 40 * values[0] + (count > 1 ? values[1] : 0));
    for (std::size_t i = 2; i < count; ++i) len += PutSubidentifier(work + len, values[i]);
  }
  oid.Assign(work, len);
}

AsnOid::AsnOid(AsnOid&& other) noexcept
    : AsnType(other), octets_(std::move(other.octets_)), length_(other.length_) {
  other.length_ = 0;
}

AsnOid& AsnOid::operator=(AsnOid&& other) noexcept {
  if (this != &other) {
    octets_ = std::move(other.octets_);
    length_ = other.length_;
    other.length_ = 0;
  }
  return *this;
}

void AsnOid::AssignFromArcs(std::span<const std::int64_t> arcs) { OidFromArcs(*this, arcs); }

void AsnOid::Assign(const void* octets, std::size_t n) {
  if (octets_ && octets == octets_.get()) return;
  octets_ = CopyOctets(octets, n);
  length_ = n;
}

void AsnOid::Assign(const AsnOid& other) {
  if (&other == this) return;
  Assign(other.octets_.get(), other.length_);
}

bool AsnOid::operator==(const AsnOid& other) const {
  // memcmp must not be given the null pointers of two empty identifiers, even for zero octets.
  return length_ == other.length_ &&
         (length_ == 0 || std::memcmp(octets_.get(), other.octets_.get(), length_) == 0);
}

AsnLen AsnOid::BEncContent(AsnBuf& buf) const {
  buf.PutSegRvs(octets_.get(), length_);
  return length_;
}

AsnLen AsnOid::BEnc(AsnBuf& buf) const {
  AsnLen len = BEncContent(buf);
  len += BEncDefLen(buf, len);
  buf.PutByteRvs(0x06);
  return len + 1;
}

void AsnOid::BDecContent(AsnBuf& buf, AsnTag, AsnLen length, AsnLen& bytesDecoded,
                         AsnFailureContext& failure) {
  // Checked first, so that neither the copy nor its allocation goes beyond the octets left in the
  // input.
  if (length > buf.OctetsLeft()) failure.Raise(kOidTruncated);
  AsnLen taken = length;
  octets_ = CopyOctets(buf.GetSeg(taken), static_cast<std::size_t>(length));
  length_ = static_cast<std::size_t>(length);
  bytesDecoded += length;
}

void AsnOid::BDec(AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure) {
  AsnTag tag = BDecTag(buf, bytesDecoded, failure);
  if (tag != kTag) failure.Raise(kOidBadTag);
  AsnLen len = BDecLen(buf, bytesDecoded, failure);
  BDecContent(buf, tag, len, bytesDecoded, failure);
}

// Both constants own heap storage and are therefore built at run time during static
// initialization; static objects in other source files must not use them while being constructed
// themselves.
const AsnOid CstaApplicationContextOid{1, 3, 12, 0, 218};
const AsnOid PrivateDataManufacturerOid{1, 3, 12, 2, PrivateDataManufacturerArc, 15};

}  // namespace korvane::asn1
