// Decodes arbitrary octets through DecodeMessage; for an association unit that decodes with a
// password, masks the octets with MaskAuthenticationPasswords and decodes again to find where
// the password stands. The mask walks the BER on its own, the decoder by the types: where the
// two read a unit differently, a password that the decoder accepts may stand where the mask
// never looks. Aborts when an octet that the mask left as it was is an octet of the password:
// the unit decoded with that octet changed has a password changed in that octet alone.
#include <algorithm>
#include <cstddef>
#include <cstdint>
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

}  // namespace
}  // namespace korvane::codec

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::codec;
  CSTAMsg message;
  if (!DecodeMessage(message, data, size)) return 0;
  const std::string_view password = PasswordOf(message);
  if (Masked(password)) return 0;

  std::vector<unsigned char> masked(data, data + size);
  MaskAuthenticationPasswords(masked.data(), masked.size());
  std::vector<unsigned char> unit(data, data + size);
  for (std::size_t at = 0; at < size; ++at) {
    if (masked[at] != data[at] || data[at] == '*') continue;  // masked, or shows nothing
    if (CarriesPasswordOctet(unit, at, password)) __builtin_trap();
  }
  return 0;
}
