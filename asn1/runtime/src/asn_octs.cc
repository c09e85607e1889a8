#include "korvane/asn1/asn_octs.h"

#include <cstring>

#include "constructed_string.h"

namespace korvane::asn1 {
namespace {

constexpr unsigned char kEmpty[1] = {0};

bool AllPrintable(const unsigned char* octets, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (octets[i] < 0x20 || octets[i] > 0x7E) return false;
  }
  return true;
}

}  // namespace

AsnOcts::AsnOcts(AsnOcts&& other) noexcept
    : AsnType(other), octets_(std::move(other.octets_)), length_(other.length_) {
  other.length_ = 0;
}

AsnOcts& AsnOcts::operator=(AsnOcts&& other) noexcept {
  if (this != &other) {
    octets_ = std::move(other.octets_);
    length_ = other.length_;
    other.length_ = 0;
  }
  return *this;
}

void AsnOcts::Store(const void* octets, std::size_t n) {
  if (n == 0) {
    octets_.reset();
    length_ = 0;
    return;
  }
  auto storage = std::make_unique_for_overwrite<unsigned char[]>(n + 1);
  std::memcpy(storage.get(), octets, n);
  storage[n] = 0;
  octets_ = std::move(storage);
  length_ = n;
}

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
  if (octets_ && octets == octets_.get()) return;
  Init(octets, n, addZero);
}

void AsnOcts::Assign(const AsnOcts* other) {
  if (other == this) return;
  Init(other);
}

void AsnOcts::Assign(const char* text) {
  if (octets_ && text == reinterpret_cast<const char*>(octets_.get())) return;
  Init(text);
}

bool AsnOcts::operator==(const AsnOcts& other) const {
  return length_ == other.length_ && std::memcmp(Octets(), other.Octets(), length_) == 0;
}

const unsigned char* AsnOcts::Octets() const { return octets_ ? octets_.get() : kEmpty; }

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
    if (length > buf.OctetsLeft()) failure.Raise(kOctsTruncated);
    AsnLen taken = length;
    Store(buf.GetSeg(taken), static_cast<std::size_t>(length));
    bytesDecoded += length;
    return;
  }
  buf.fragments.Clear();
  unsigned unusedBits = 0;
  internal::GatherFragments(buf, internal::kOctetStringForm, length, bytesDecoded, failure,
                            unusedBits);
  auto n = static_cast<std::size_t>(buf.fragments.TotalLength());
  if (n == 0) {
    Store(nullptr, 0);
    return;
  }
  auto storage = std::make_unique_for_overwrite<unsigned char[]>(n + 1);
  buf.fragments.CopyJoined(storage.get());
  storage[n] = 0;  // as the primitive form: the octets read as a C string
  octets_ = std::move(storage);
  length_ = n;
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
