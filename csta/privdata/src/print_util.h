// The trace-text layout shared by the vendor structures: titled blocks with one
// member per line, and the value texts of the primitive types.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "korvane/asn1/asn_bits.h"
#include "korvane/asn1/asn_bool.h"
#include "korvane/asn1/asn_octs.h"
#include "korvane/asn1/obgstream.h"

namespace korvane::privdata::print {

using asn1::obgstream;

// A block: "{ -- <title> --" (in tag mode "{ " and the title as a remark), the
// members one step deeper, "," between member lines, "}" at the outer indent.
class Block {
 public:
  Block(obgstream& os, const char* title) : os_(os) {
    if (!os_.lineStart) os_ << asn1::EndLine << asn1::Indent;
    os_ << "{ " << os_.RemOpen() << title << os_.RemClose();
    os_ << asn1::IncIndent;
  }
  ~Block() { os_ << asn1::DecIndent << asn1::EndLine << asn1::Indent << "}"; }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  // Starts the next member line and returns the stream.
  obgstream& Member() {
    if (!first_) os_ << ",";
    first_ = false;
    os_ << asn1::EndLine << asn1::Indent;
    return os_;
  }

 private:
  obgstream& os_;
  bool first_ = true;
};

// " = " and the number, as an INTEGER prints (also for values beyond 31 bits).
inline void Integer(obgstream& os, std::int64_t value) {
  os << " = ";
  if (os.tagMode) os << "<INT>";
  os << static_cast<long long>(value);
  if (os.tagMode) os << "</INT>";
}

// A value name between the constant marks, when there is one.
inline void Name(obgstream& os, const char* name) {
  if (name) os << os.CnstOpen() << name << os.CnstClose();
}

inline void OctetString(obgstream& os, std::span<const std::uint8_t> octets) {
  os << asn1::AsnOcts(octets.data(), octets.size());
}

inline void Boolean(obgstream& os, bool value) { os << asn1::AsnBool(value); }

// A BIT STRING of `count` bits; bit i is (bits >> i) & 1.
inline void Bits(obgstream& os, std::uint32_t bits, int count) {
  asn1::AsnBits value(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) value.SetBit(static_cast<std::size_t>(i), (bits >> i) & 1u);
  os << value;
}

// "%02d<sep>%02d<sep>%02d" of three octets.
inline void ThreeOctets(obgstream& os, const std::uint8_t (&v)[3], char sep) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d%c%02d%c%02d", v[0], sep, v[1], sep, v[2]);
  os << text;
}

inline void ThreeOctets(obgstream& os, std::uint8_t a, std::uint8_t b, std::uint8_t c, char sep) {
  const std::uint8_t v[3] = {a, b, c};
  ThreeOctets(os, v, sep);
}

// The print of every SEQUENCE OF: "{ -- SEQUENCE OF --", the elements one per
// line separated by ", ", "}".
template <class List, class PrintElement>
void SequenceOf(obgstream& os, const List& list, PrintElement printElement) {
  if (!os.lineStart) os << asn1::EndLine << asn1::Indent;
  os << "{ " << os.RemOpen() << "-- SEQUENCE OF --" << os.RemClose() << asn1::IncIndent;
  int left = list.Count();
  for (const auto& element : list) {
    os << asn1::EndLine << asn1::Indent;
    printElement(element);
    if (--left > 0) os << ", ";
  }
  os << asn1::DecIndent << asn1::EndLine << asn1::Indent << "}";
}

}  // namespace korvane::privdata::print
