// Decodes arbitrary octets through DecodeMessage; for an association unit that decodes with a
// password, masks the octets with MaskAuthenticationPasswords and decodes again to find where
// the password stands. The mask walks the BER on its own, the decoder by the types: where the
// two read a unit differently, a password that the decoder accepts may stand where the mask
// never looks. Aborts when an octet that the mask left as it was is an octet of the password:
// the unit decoded with that octet changed has a password changed in that octet alone.
// Each unit is tried again with every element on the way to its password written in the
// other forms BER allows for the same tag and length (the high-tag-number form, with and
// without a leading 0x80 octet, and a long-form length).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "korvane/codec.h"
#include "korvane/codec_testing/fuzz_warnings.h"

namespace korvane::codec {
namespace {

using namespace CSTA3V6;

std::string_view View(const AsnOcts* value) { return value ? value->View() : std::string_view(); }

std::string_view View(const AsnBits* value) {
  if (!value || !value->Octets()) return {};
  return {reinterpret_cast<const char*>(value->Octets()), value->OctetLen()};
}

std::string_view PasswordOf(const EncodingPassword& encoding) {
  if (encoding.choiceId == EncodingPassword::octet_alignedCid) return View(encoding.octet_aligned);
  if (encoding.choiceId == EncodingPassword::arbitraryCid) return View(encoding.arbitrary);
  const External_authentication* login = encoding.single_ASN1_type;
  if (!login || !login->sender_authentication) return {};
  return login->sender_authentication->authentication_password.View();
}

// The password of a decoded AARQ or AARE (a unit carries one at most); empty when none.
std::string_view PasswordOf(const CSTAMsg& message) {
  if (message.choiceId != CSTAMsg::aCSECid || !message.aCSE) return {};
  const ACSE_apdu& unit = *message.aCSE;
  const Authentication_value* value = nullptr;
  if (unit.choiceId == ACSE_apdu::aarqCid && unit.aarq) {
    value = unit.aarq->calling_authentication_value;
  } else if (unit.choiceId == ACSE_apdu::aareCid && unit.aare) {
    value = unit.aare->responding_authentication_value;
  }
  if (!value) return {};
  if (value->choiceId == Authentication_value::charstringCid) return View(value->charstring);
  if (value->choiceId == Authentication_value::bitstringCid) return View(value->bitstring);
  if (!value->external || !value->external->encoding) return {};
  return PasswordOf(*value->external->encoding);
}

// Nothing to show: empty, or '*' throughout.
bool Masked(std::string_view password) {
  return std::all_of(password.begin(), password.end(), [](char c) { return c == '*'; });
}

// `changed` is `password` with one octet changed in its lowest bit.
bool OneOctetFlipped(std::string_view password, std::string_view changed) {
  if (changed.size() != password.size()) return false;
  std::size_t differing = 0;
  for (std::size_t k = 0; k < password.size(); ++k) {
    if (changed[k] == password[k]) continue;
    if ((changed[k] ^ password[k]) != 0x01) return false;
    ++differing;
  }
  return differing == 1;
}

// Whether octet `at` of the unit is an octet of its password: the unit decoded with that
// octet changed has the password changed in that octet alone.
bool CarriesPasswordOctet(std::vector<unsigned char>& unit, std::size_t at,
                          std::string_view password) {
  unit[at] ^= 0x01;
  CSTAMsg changed;
  bool carries = DecodeMessage(changed, unit.data(), unit.size()) &&
                 OneOctetFlipped(password, PasswordOf(changed));
  unit[at] ^= 0x01;
  return carries;
}

// Whether the mask leaves an octet of the unit's password in clear.
bool LeavesPasswordOctet(const std::uint8_t* data, std::size_t size) {
  CSTAMsg message;
  if (!DecodeMessage(message, data, size)) return false;
  const std::string_view password = PasswordOf(message);
  if (Masked(password)) return false;
  std::vector<unsigned char> masked(data, data + size);
  MaskAuthenticationPasswords(masked.data(), masked.size());
  std::vector<unsigned char> unit(data, data + size);
  for (std::size_t at = 0; at < size; ++at) {
    if (masked[at] != data[at] || data[at] == '*') continue;  // masked, or shows nothing
    if (CarriesPasswordOctet(unit, at, password)) return true;
  }
  return false;
}

// One BER element of definite length, where it stands in the input and how it is written.
struct Element {
  std::size_t begin = 0;
  std::size_t contentBegin = 0;
  std::size_t end = 0;
  std::uint8_t first = 0;  // a low tag number only
  std::vector<Element> children;
  bool constructed() const { return (first & 0x20) != 0; }
};

constexpr int kMaxDepth = 16;

// The element at `at` (low tag numbers and definite lengths only), or none.
std::optional<Element> Parse(const std::uint8_t* data, std::size_t at, std::size_t limit,
                             int depth) {
  if (depth > kMaxDepth || limit - at < 2 || (data[at] & 0x1F) == 0x1F) return std::nullopt;
  Element e;
  e.begin = at;
  e.first = data[at];
  std::size_t p = at + 1;
  std::size_t length = data[p++];
  if (length == 0x80) return std::nullopt;
  if (length > 0x80) {
    const std::size_t octets = length & 0x7F;
    if (octets > 2 || limit - p < octets) return std::nullopt;
    length = 0;
    for (std::size_t i = 0; i < octets; ++i) length = (length << 8) | data[p++];
  }
  if (limit - p < length) return std::nullopt;
  e.contentBegin = p;
  e.end = p + length;
  if (!e.constructed()) return e;
  for (std::size_t c = e.contentBegin; c < e.end;) {
    std::optional<Element> child = Parse(data, c, e.end, depth + 1);
    if (!child) {  // content that is no BER stays as octets
      e.children.clear();
      return e;
    }
    c = child->end;
    e.children.push_back(std::move(*child));
  }
  return e;
}

enum class Form { kAsGiven, kHighTag, kHighTagPadded, kLongLength };

void PutLength(std::vector<std::uint8_t>& out, std::size_t length, bool longForm) {
  if (!longForm && length < 0x80) {
    out.push_back(static_cast<std::uint8_t>(length));
    return;
  }
  out.insert(out.end(), {0x82, static_cast<std::uint8_t>(length >> 8),
                         static_cast<std::uint8_t>(length & 0xFF)});
}

// The element written again, `changed` in `form`, every length fitted to its content.
void Write(const std::uint8_t* data, const Element& e, const Element* changed, Form form,
           std::vector<std::uint8_t>& out) {
  const Form mine = &e == changed ? form : Form::kAsGiven;
  std::vector<std::uint8_t> content;
  if (e.children.empty()) {
    content.assign(data + e.contentBegin, data + e.end);
  } else {
    for (const Element& child : e.children) Write(data, child, changed, form, content);
  }
  const std::uint8_t number = e.first & 0x1F;
  if (mine == Form::kHighTag || mine == Form::kHighTagPadded) {
    out.push_back(static_cast<std::uint8_t>(e.first | 0x1F));
    if (mine == Form::kHighTagPadded) out.push_back(0x80);
    out.push_back(number);
  } else {
    out.push_back(e.first);
  }
  PutLength(out, content.size(), mine == Form::kLongLength);
  out.insert(out.end(), content.begin(), content.end());
}

// The elements whose content holds octet `at`, outermost first.
void PathTo(const Element& e, std::size_t at, std::vector<const Element*>& path) {
  if (at < e.contentBegin || at >= e.end) return;
  path.push_back(&e);
  for (const Element& child : e.children) PathTo(child, at, path);
}

// The unit with each element on the way to its password in each other form.
void TryEquivalentForms(const std::uint8_t* data, std::size_t size) {
  std::vector<unsigned char> masked(data, data + size);
  if (MaskAuthenticationPasswords(masked.data(), masked.size()) == 0) return;
  std::size_t secret = 0;
  while (secret < size && masked[secret] == data[secret]) ++secret;
  const std::optional<Element> unit = Parse(data, 0, size, 0);
  if (!unit || secret == size) return;
  std::vector<const Element*> path;
  PathTo(*unit, secret, path);
  for (const Element* element : path) {
    for (Form form : {Form::kHighTag, Form::kHighTagPadded, Form::kLongLength}) {
      std::vector<std::uint8_t> variant;
      Write(data, *unit, element, form, variant);
      variant.insert(variant.end(), data + unit->end, data + size);
      if (LeavesPasswordOctet(variant.data(), variant.size())) __builtin_trap();
    }
  }
}

}  // namespace
}  // namespace korvane::codec

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::codec;
  if (LeavesPasswordOctet(data, size)) __builtin_trap();
  TryEquivalentForms(data, size);
  return 0;
}
