/*
 * Stores an OCTET STRING and converts it to and from BER and trace text. Up to kInlineOctets
 * octets live in inline_, longer values in heap_, and a zero octet follows the last one so that
 * the value also reads as a C string. Init, Assign and primitive decoding go through Store, while
 * constructed decoding joins its fragments straight into storage from Reserve.
 */
#include "korvane/asn1/asn_octs.h"

#include <cstdint>
#include <cstring>

#include "constructed_string.h"

namespace korvane::asn1 {
namespace {

bool AllPrintable(const unsigned char* octets, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (octets[i] < 0x20 || octets[i] > 0x7E) return false;
  }
  return true;
}

}  // namespace

AsnOcts::AsnOcts(AsnOcts&& other) noexcept : AsnType(other) {
  inline_[0] = 0;
  *this = std::move(other);
}

AsnOcts& AsnOcts::operator=(AsnOcts&& other) noexcept {
  if (this == &other) return *this;
  heap_ = std::move(other.heap_);
  length_ = other.length_;
  // With no heap block the octets sit inside other itself and must be copied; the extra octet is
  // the closing zero.
  if (!heap_) std::memcpy(inline_, other.inline_, length_ + 1);
  other.length_ = 0;
  other.inline_[0] = 0;
  return *this;
}

// Compares addresses as integers, because ordering pointers into unrelated objects is not defined
// by the language. The position of the closing zero counts as owned.
bool AsnOcts::Owns(const void* p) const {
  auto address = reinterpret_cast<std::uintptr_t>(p);
  auto own = reinterpret_cast<std::uintptr_t>(Octets());
  return address >= own && address <= own + length_;
}

// Sets length_ and gives room for n octets and the closing zero, but writes neither: the caller
// must fill in both. The old octets are lost, so the source must not lie in this value.
unsigned char* AsnOcts::Reserve(std::size_t n) {
  if (n <= kInlineOctets) {
    heap_.reset();
    length_ = n;
    return inline_;
  }
  heap_ = std::make_unique_for_overwrite<unsigned char[]>(n + 1);
  length_ = n;
  return heap_.get();
}

void AsnOcts::Store(const void* octets, std::size_t n) {
  if (n == 0) {
    heap_.reset();
    length_ = 0;
    inline_[0] = 0;
    return;
  }
  if (Owns(octets)) {
    // Part of the value itself: copy it out first, as a heap array would have done.
    AsnOcts copy(octets, n);
    *this = std::move(copy);
    return;
  }
  unsigned char* storage = Reserve(n);
  std::memcpy(storage, octets, n);
  storage[n] = 0;
}

// The flag has no effect, since Store adds the closing zero in every case.
void AsnOcts::Init(const void* octets, std::size_t n, bool) { Store(octets, n); }

void AsnOcts::Init(const AsnOcts* other) {
  if (other == nullptr) {
    Store(nullptr, 0);
  } else {
    Store(other->Octets(), other->length_);
  }
}

void AsnOcts::Init(const char* text) { Store(text, text ? std::strlen(text) : 0); }

void AsnOcts::Assign(const void* octets, std::size_t n, bool addZero) {
  // The value's own start address means self-assignment and changes nothing, whatever n is. A
  // pointer further inside goes on to Store, which copies that part out first.
  if (length_ != 0 && octets == Octets()) return;
  Init(octets, n, addZero);
}

void AsnOcts::Assign(const AsnOcts* other) {
  if (other == this) return;
  Init(other);
}

void AsnOcts::Assign(const char* text) {
  if (length_ != 0 && text == c_str()) return;
  Init(text);
}

bool AsnOcts::operator==(const AsnOcts& other) const {
  return length_ == other.length_ && std::memcmp(Octets(), other.Octets(), length_) == 0;
}

AsnLen AsnOcts::BEncContent(AsnBuf& buf) const {
  buf.PutSegRvs(Octets(), length_);
  return length_;
}

AsnLen AsnOcts::BEnc(AsnBuf& buf) const {
  AsnLen len = BEncContent(buf);
  len += BEncDefLen(buf, len);
  buf.PutByteRvs(0x04);
  return len + 1;
}

void AsnOcts::BDecContent(AsnBuf& buf, AsnTag tag, AsnLen length, AsnLen& bytesDecoded,
                          AsnFailureContext& failure) {
  if ((tag & kConstructedTagBit) == 0) {
    // Checked before Store, so a length beyond the input does not lead to an allocation of that
    // size.
    if (length > buf.OctetsLeft()) failure.Raise(kOctsTruncated);
    AsnLen taken = length;
    Store(buf.GetSeg(taken), static_cast<std::size_t>(length));
    bytesDecoded += length;
    return;
  }
  // The list is reused between strings; without this, fragments of an earlier one would be joined
  // in.
  buf.fragments.Clear();
  unsigned unusedBits = 0;
  internal::GatherFragments(buf, internal::kOctetStringForm, length, bytesDecoded, failure,
                            unusedBits);
  auto n = static_cast<std::size_t>(buf.fragments.TotalLength());
  if (n == 0) {
    Store(nullptr, 0);
    return;
  }
  unsigned char* storage = Reserve(n);
  buf.fragments.CopyJoined(storage);
  storage[n] = 0;  // as the primitive form: the octets read as a C string
}

void AsnOcts::BDec(AsnBuf& buf, AsnLen& bytesDecoded, AsnFailureContext& failure) {
  AsnTag tag = BDecTag(buf, bytesDecoded, failure);
  if (tag != kTag && tag != kConstructedTag) failure.Raise(kOctsBadTag);
  AsnLen len = BDecLen(buf, bytesDecoded, failure);
  BDecContent(buf, tag, len, bytesDecoded, failure);
}

void AsnOcts::Print(obgstream& os) const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const unsigned char* octets = Octets();
  os << " = ";
  // Text is printed as well as hex when all octets are printable: the octets 41 42 give "AB" '41
  // 42'H. An empty value counts as printable and gives "" ''H.
  if (AllPrintable(octets, length_)) {
    if (os.tagMode) os << "<OCTA>";
    os << "\"" << View() << "\" ";
    if (os.tagMode) os << "</OCTA>";
  }
  if (os.tagMode) os << "<OCTH>";
  os << "'";
  for (std::size_t i = 0; i < length_; ++i) {
    char hex[3] = {' ', kHex[octets[i] >> 4], kHex[octets[i] & 0x0F]};
    os << std::string_view(i == 0 ? hex + 1 : hex, i == 0 ? 2 : 3);
  }
  os << "'H";
  if (os.tagMode) os << "</OCTH>";
}

}  // namespace korvane::asn1
