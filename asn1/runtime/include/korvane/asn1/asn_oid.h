// OBJECT IDENTIFIER values: an owned array of the BER content octets.
//
// Thread rules: the two constants are built before main runs and are only read
// afterwards; do not use them from other static initialisers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <type_traits>

#include "korvane/asn1/asn_type.h"

#ifndef KORVANE_MANUFACTURER_ARC
#define KORVANE_MANUFACTURER_ARC 1107
#endif

namespace korvane::asn1 {

// The manufacturer arc M of {1 3 12 2 M 15}, a build constant (two octets in BER).
inline constexpr std::uint32_t PrivateDataManufacturerArc = KORVANE_MANUFACTURER_ARC;
static_assert(PrivateDataManufacturerArc >= 128 && PrivateDataManufacturerArc < 16384,
              "the manufacturer arc takes two octets in BER");

// The most arcs that OidFromArcs takes.
inline constexpr std::size_t kMaxOidArcs = 11;

class AsnOid : public AsnType {
 public:
  static constexpr AsnTag kTag = 0x06000000u;

  AsnOid() = default;
  // From arcs, as OidFromArcs: AsnOid{1, 3, 12, 0, 218}.
  AsnOid(std::initializer_list<std::int64_t> arcs) { AssignFromArcs(arcs); }
  AsnOid(const AsnOid& other) : AsnType(other) { Assign(other); }
  AsnOid(AsnOid&& other) noexcept;
  AsnOid& operator=(const AsnOid& other) {
    Assign(other);
    return *this;
  }
  AsnOid& operator=(AsnOid&& other) noexcept;

  void AssignFromArcs(std::span<const std::int64_t> arcs);
  void AssignFromArcs(std::initializer_list<std::int64_t> arcs) {
    AssignFromArcs(std::span<const std::int64_t>(arcs.begin(), arcs.size()));
  }
  // Copies content octets; nothing happens when given the value's own storage.
  void Assign(const void* octets, std::size_t n);
  void Assign(const AsnOid& other);

  // Same length and the same octets.
  bool operator==(const AsnOid& other) const;

  std::size_t Length() const { return length_; }
  const unsigned char* Octets() const { return octets_.get(); }

  AsnLen BEncContent(AsnBuf& buf) const;
  // Content, its definite length and the tag 0x06.
  AsnLen BEnc(AsnBuf& buf) const;
  // Raises -17 when the content runs past the end (before allocating).
  void BDecContent(AsnBuf& buf, AsnTag tag, AsnLen length, AsnLen& bytesDecoded,
                   AsnFailureContext& failure);
  // Raises -57 for a tag other than 0x06.
  void BDec(AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure);

  void Print(obgstream& os) const override;

 private:
  std::unique_ptr<unsigned char[]> octets_;
  std::size_t length_ = 0;
};

// Fills oid from up to eleven arcs (values 0 to 4294967295), ended by -1 (any
// negative value) or by the eleventh. The first subidentifier is
// 40 * arc 1 + arc 2; each further arc is one subidentifier.
void OidFromArcs(AsnOid& oid, std::span<const std::int64_t> arcs);

// OidFromArcs(oid, 1, 3, 12, 0, 218, -1).
template <typename... Arcs>
requires(sizeof...(Arcs) > 0 && (std::is_integral_v<Arcs> && ...)) void OidFromArcs(AsnOid& oid,
                                                                                    Arcs... arcs) {
  const std::int64_t list[] = {static_cast<std::int64_t>(arcs)...};
  OidFromArcs(oid, std::span<const std::int64_t>(list));
}

// {1 3 12 0 218}: the CSTA application context, content 2B 0C 00 81 5A.
extern const AsnOid CstaApplicationContextOid;
// {1 3 12 2 M 15}: the manufacturer of the vendor private data.
extern const AsnOid PrivateDataManufacturerOid;

}  // namespace korvane::asn1
