// Decodes arbitrary octets through DecodeMessage; for an association unit that decodes with a
// password, masks the octets with MaskAuthenticationPasswords and decodes them again. The mask
// walks the BER on its own, the decoder by the types: where the two read a unit differently,
// a password that the decoder accepts may stand where the mask never looks. Aborts when a
// password octet survives the mask: readable at its place in the masked unit when that decodes
// again, else still standing in the masked octets wherever it stood before.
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

// The masked unit decoded again with a password of the same length: an octet that is still
// what it was (and was no '*') survived.
bool SurvivesInPlace(std::string_view before, std::string_view after) {
  if (after.size() != before.size()) return false;
  for (std::size_t k = 0; k < before.size(); ++k) {
    if (before[k] != '*' && after[k] == before[k]) return true;
  }
  return false;
}

// The password's octets stand in the original wherever the decoder took them from; when they
// still stand unchanged at every such place in the masked octets, the mask missed them.
// (A password in the constructed form stands in pieces and is not found whole: not judged.)
bool SurvivesInOctets(std::string_view original, std::string_view masked,
                      std::string_view password) {
  bool found = false;
  for (std::size_t at = original.find(password); at != std::string_view::npos;
       at = original.find(password, at + 1)) {
    if (masked.substr(at, password.size()) != password) return false;
    found = true;
  }
  return found;
}

}  // namespace
}  // namespace korvane::codec

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::codec;
  CSTAMsg message;
  if (!DecodeMessage(message, data, size)) return 0;
  const std::string_view password = PasswordOf(message);
  if (Masked(password)) return 0;

  std::vector<unsigned char> octets(data, data + size);
  MaskAuthenticationPasswords(octets.data(), octets.size());
  CSTAMsg again;
  if (DecodeMessage(again, octets.data(), octets.size()) &&
      SurvivesInPlace(password, PasswordOf(again))) {
    __builtin_trap();
  }
  std::string_view original(reinterpret_cast<const char*>(data), size);
  std::string_view masked(reinterpret_cast<const char*>(octets.data()), octets.size());
  if (SurvivesInOctets(original, masked, password)) __builtin_trap();
  return 0;
}
