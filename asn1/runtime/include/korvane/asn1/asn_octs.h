// OCTET STRING values (and the IA5String and GeneralizedTime values held as
// octet strings): an owned array of octets.
//
// The storage always keeps one zero octet after the octets, not counted in the
// length, whichever way the value was filled (decoded in primitive or
// constructed form, initialised, assigned or copied), so that readers may take
// the octets as a C string. Short values (device numbers, call and request
// identifiers: up to kInlineOctets octets) live inside the object and cost no
// heap allocation; longer ones own a heap array. An empty value owns no storage.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "korvane/asn1/asn_type.h"

namespace korvane::asn1 {

class AsnOcts : public AsnType {
 public:
  static constexpr AsnTag kTag = 0x04000000u;
  static constexpr AsnTag kConstructedTag = 0x24000000u;
  // The longest value kept inside the object, without its zero octet.
  static constexpr std::size_t kInlineOctets = 23;

  AsnOcts() { inline_[0] = 0; }
  AsnOcts(const void* octets, std::size_t n) : AsnOcts() { Init(octets, n, true); }
  explicit AsnOcts(const char* text) : AsnOcts() { Init(text); }
  AsnOcts(const AsnOcts& other) : AsnType(other) {
    inline_[0] = 0;
    Init(&other);
  }
  AsnOcts(AsnOcts&& other) noexcept;
  AsnOcts& operator=(const AsnOcts& other) {
    Assign(&other);
    return *this;
  }
  AsnOcts& operator=(AsnOcts&& other) noexcept;

  // A copy of n octets. The zero octet after them is always kept (addZero is
  // accepted for callers that ask for it explicitly).
  void Init(const void* octets, std::size_t n, bool addZero = false);
  // A copy of another value; null gives an empty one.
  void Init(const AsnOcts* other);
  // The characters of a C string, without its terminator in the length.
  void Init(const char* text);

  // As Init; nothing happens when given the value's own storage (or itself).
  void Assign(const void* octets, std::size_t n, bool addZero = false);
  void Assign(const AsnOcts* other);
  void Assign(const char* text);

  bool operator==(const AsnOcts& other) const;

  std::size_t Length() const { return length_; }
  // The octets; never null, followed by a zero octet.
  const unsigned char* Octets() const { return heap_ ? heap_.get() : inline_; }
  const char* c_str() const { return reinterpret_cast<const char*>(Octets()); }
  std::string_view View() const { return {c_str(), length_}; }

  AsnLen BEncContent(AsnBuf& buf) const;
  // Content, its definite length and the tag 0x04.
  AsnLen BEnc(AsnBuf& buf) const;
  // Primitive or constructed form, as the tag says. Raises -14 when a primitive
  // content runs past the end (before allocating), -15 when a fragment does or
  // constructed strings nest deeper than kMaxConstructedDepth, -16 for a
  // fragment tag other than 0x04 and 0x24.
  void BDecContent(AsnBuf& buf, AsnTag tag, AsnLen length, AsnLen& bytesDecoded,
                   AsnFailureContext& failure);
  // Raises -56 for a tag other than 0x04 and 0x24.
  void BDec(AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure);

  void Print(obgstream& os) const override;

 private:
  // Replaces the storage with a zero-terminated copy of n octets (which may lie in
  // the value's own storage).
  void Store(const void* octets, std::size_t n);
  // Makes room for n octets and their zero octet and returns it; the old octets are lost.
  unsigned char* Reserve(std::size_t n);
  // True when p points into the value's own octets.
  bool Owns(const void* p) const;

  std::unique_ptr<unsigned char[]> heap_;  // null while the octets live in inline_
  std::size_t length_ = 0;
  unsigned char inline_[kInlineOctets + 1];  // zero-terminated when in use
};

}  // namespace korvane::asn1
