#include "korvane/codec/password_mask.h"

#include <cstdint>
#include <cstring>

namespace korvane::codec {
namespace {

constexpr int kMaxDepth = 64;
constexpr std::size_t kIndefinite = static_cast<std::size_t>(-1);

// One BER element inside [begin, limit): its first identifier octet and its content.
struct Element {
  // The identifier as one octet: class, constructed bit and tag number; a tag number that
  // needs the high-tag-number form is 0 here, so it never matches below. The decoders take
  // a small number in that form (`bf 0c` for [12]) as the same tag, and so does this.
  unsigned char first = 0;
  bool constructed = false;
  unsigned char* content = nullptr;
  unsigned char* contentEnd = nullptr;
  unsigned char* end = nullptr;  // past the element (and its end-of-contents octets)
};

bool Read(unsigned char* p, unsigned char* limit, int depth, Element& e);

// The content end of an indefinite-length element: its children up to the end-of-contents
// marker. The decoders take a 0 identifier there as the marker whatever the octet after it
// (they only warn), so a 0 ends the content here too: the pieces of a password after it
// would otherwise be read as something else and left in clear.
bool FindEnd(Element& e, unsigned char* limit, int depth) {
  unsigned char* p = e.content;
  while (p + 1 < limit) {
    if (p[0] == 0) {
      e.contentEnd = p;
      e.end = p + 2;
      return true;
    }
    Element child;
    if (!Read(p, limit, depth + 1, child)) return false;
    p = child.end;
  }
  return false;
}

// The identifier and length octets of an element; its content may run past limit (the
// caller checks). Indefinite: length is npos.
bool ReadHeader(unsigned char*& p, unsigned char* limit, Element& e, std::size_t& length) {
  if (p >= limit) return false;
  e.first = *p++;
  e.constructed = (e.first & 0x20) != 0;
  if ((e.first & 0x1F) == 0x1F) {
    std::uint32_t number = 0;
    for (int i = 0;; ++i) {
      if (p >= limit || i == 4) return false;
      number = (number << 7) | (*p & 0x7F);
      if ((*p++ & 0x80) == 0) break;
    }
    e.first = number < 0x1F ? static_cast<unsigned char>((e.first & 0xE0) | number) : 0;
  }
  if (p >= limit) return false;
  unsigned char l = *p++;
  length = l;
  if (l == 0x80) {
    length = kIndefinite;
  } else if (l & 0x80) {
    std::size_t octets = l & 0x7F;
    if (octets > 4 || static_cast<std::size_t>(limit - p) < octets) return false;
    length = 0;
    for (std::size_t i = 0; i < octets; ++i) length = (length << 8) | *p++;
  }
  e.content = p;
  return true;
}

bool Read(unsigned char* p, unsigned char* limit, int depth, Element& e) {
  std::size_t length = 0;
  if (depth > kMaxDepth || !ReadHeader(p, limit, e, length)) return false;
  if (length == kIndefinite) return e.constructed && FindEnd(e, limit, depth);
  if (static_cast<std::size_t>(limit - p) < length) return false;
  e.contentEnd = e.end = p + length;
  return true;
}

// Calls f(child, index) for each child of a constructed element; false on malformed BER.
template <typename F>
bool ForEachChild(const Element& e, int depth, F f) {
  if (!e.constructed) return true;
  std::size_t index = 0;
  for (unsigned char* p = e.content; p < e.contentEnd;) {
    Element child;
    if (!Read(p, e.contentEnd, depth + 1, child)) return false;
    if (!f(child, index++)) return false;
    p = child.end;
  }
  return true;
}

class Masker {
 public:
  std::size_t masked = 0;

  // The unit: the authentication value of an AARQ ([12], 0xAC) or an AARE ([10], 0xAA).
  // Where its BER breaks, nothing later can be told apart from a password: the rest of the
  // unit is masked, from the broken member on, or from the content of a broken
  // authentication value on.
  void Unit(const Element& unit) {
    unsigned char want = unit.first == 0x60 ? 0xAC : unit.first == 0x61 ? 0xAA : 0;
    if (want == 0) return;
    for (unsigned char* p = unit.content; p < unit.contentEnd;) {
      if (p[0] == 0) return;  // end-of-contents (or a stray octet that ends the decode)
      Element member;
      if (!Read(p, unit.contentEnd, 1, member)) return MaskRest(p, unit.contentEnd);
      if (member.first == want && !AuthenticationValue(member, 1)) {
        return MaskRest(member.content, unit.contentEnd);
      }
      p = member.end;
    }
  }

 private:
  void MaskRest(unsigned char* from, unsigned char* to) {
    std::memset(from, '*', static_cast<std::size_t>(to - from));
    masked += static_cast<std::size_t>(to - from);
  }

  // Everything inside a password: the content of each primitive piece.
  bool Secret(const Element& e, int depth) {
    if (!e.constructed) {
      std::size_t n = static_cast<std::size_t>(e.contentEnd - e.content);
      std::memset(e.content, '*', n);
      masked += n;
      return true;
    }
    return ForEachChild(e, depth,
                        [&](const Element& c, std::size_t) { return Secret(c, depth + 1); });
  }

  bool AuthenticationValue(const Element& wrapper, int depth) {
    return ForEachChild(wrapper, depth, [&](const Element& c, std::size_t) {
      switch (c.first) {
        case 0x80:
        case 0xA0:  // charstring
        case 0x81:
        case 0xA1:  // bitstring
          return Secret(c, depth + 1);
        case 0xA2:  // external: an EXTERNAL's content
          return External(c, depth + 1);
        default:
          return true;
      }
    });
  }

  bool External(const Element& external, int depth) {
    return ForEachChild(external, depth, [&](const Element& c, std::size_t) {
      switch (c.first) {
        case 0xA0:  // single-ASN1-type: External-authentication's content
          return ForEachChild(c, depth + 1, [&](const Element& a, std::size_t) {
            return a.first != 0xA0 || SenderAuthentication(a, depth + 2);
          });
        case 0x81:
        case 0xA1:  // octet-aligned
        case 0x82:
        case 0xA2:  // arbitrary
          return Secret(c, depth + 1);
        default:
          return true;
      }
    });
  }

  // The second member is the password.
  bool SenderAuthentication(const Element& sender, int depth) {
    return ForEachChild(sender, depth, [&](const Element& c, std::size_t index) {
      return index != 1 || Secret(c, depth + 1);
    });
  }
};

}  // namespace

std::size_t MaskAuthenticationPasswords(unsigned char* octets, std::size_t count) {
  if (!octets) return 0;
  // A unit cut short is still walked, up to the octets there are.
  Element unit;
  unsigned char* p = octets;
  unsigned char* limit = octets + count;
  std::size_t length = 0;
  if (!ReadHeader(p, limit, unit, length) || !unit.constructed) return 0;
  bool whole = length != kIndefinite && static_cast<std::size_t>(limit - p) >= length;
  unit.contentEnd = unit.end = whole ? p + length : limit;
  Masker masker;
  masker.Unit(unit);
  return masker.masked;
}

}  // namespace korvane::codec
