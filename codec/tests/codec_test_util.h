// Test helpers for the codec: hex octets, and encoding, decoding and printing through the
// entry points, keeping the error text and the octets read.
#pragma once

#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>

#include "korvane/codec.h"
#include "korvane/codec_testing/decode.h"
#include "korvane/codec_testing/hex.h"

namespace korvane::codec::testing {

using korvane::testing::Hex;
using korvane::testing::Octets;
using korvane::testing::ToHex;

inline std::string Bytes(std::string_view text) { return std::string(text); }

// EncodeMessage with a roomy output; "" when it gives 0.
inline std::string EncodeHex(const CSTAMsg& message, std::size_t capacity = 4096) {
  Octets out(capacity == 0 ? 1 : capacity);
  std::size_t n = EncodeMessage(message, out.data(), capacity);
  out.resize(n);
  return ToHex(out);
}

struct Decoded {
  bool ok = false;
  std::string errorText;
  std::size_t octetsRead = 0;
};

inline Decoded Decode(CSTAMsg& message, const Octets& octets) {
  Decoded d;
  std::ostringstream errors;
  d.ok = DecodeMessage(message, octets.data(), octets.size(), &errors, &d.octetsRead);
  d.errorText = errors.str();
  return d;
}

inline std::string Print(const asn1::AsnType& value, std::uint16_t step = 4) {
  std::ostringstream out;
  PrintMessage(value, out, false, step);
  return out.str();
}

// A generated value on its own, for the types below the message.
template <typename T>
std::string EncodeValueHex(const T& value) {
  bool writeError = false;
  Octets octets = korvane::testing::Encode(value, &writeError);
  return writeError ? "write error" : ToHex(octets);
}

template <typename T>
Decoded DecodeValue(T& value, const Octets& octets) {
  korvane::testing::DecodeResult r = korvane::testing::DecodeForTest(value, octets);
  return {r.code == 0 && !r.readError, r.errorText, static_cast<std::size_t>(r.octetsRead)};
}

// The AARQ that the system sends: the application context, the authentication requirement,
// the login and the CSTA user information (newDefinition with versionFour only).
inline CSTAMsg LoginAarq(const char* user, const char* password) {
  using namespace CSTA3V6;
  CSTAMsg m;
  m.choiceId = CSTAMsg::aCSECid;
  m.aCSE = new ACSE_apdu;
  m.aCSE->choiceId = ACSE_apdu::aarqCid;
  AARQ_apdu* aarq = m.aCSE->aarq = new AARQ_apdu;
  aarq->application_context_name = asn1::CstaApplicationContextOid;
  aarq->sender_acse_requirements = new ACSE_requirements;
  aarq->sender_acse_requirements->SetBit(ACSE_requirements::authentication);
  auto* value = aarq->calling_authentication_value = new Authentication_value;
  value->choiceId = Authentication_value::externalCid;
  value->external = new PrivatExtPassword;
  auto* encoding = value->external->encoding = new EncodingPassword;
  encoding->choiceId = EncodingPassword::single_ASN1_typeCid;
  encoding->single_ASN1_type = new External_authentication;
  auto* sender = encoding->single_ASN1_type->sender_authentication = new Sender_authentication;
  sender->authentication_name.Init(user);
  sender->authentication_password.Init(password);
  aarq->user_information = new asn1::AsnList<ExtInformationForCSTA>;
  ExtInformationForCSTA* info = aarq->user_information->Append();
  info->encoding = new EncodingCsta;
  info->encoding->choiceId = EncodingCsta::single_ASN1_typeCid;
  auto* user_info = info->encoding->single_ASN1_type = new ACSEUserInformationForCSTA;
  user_info->choiceId = ACSEUserInformationForCSTA::newDefinitionCid;
  user_info->newDefinition = new NewACSEUserInformationForCSTA;
  user_info->newDefinition->cSTAVersion.SetBit(CSTAVersion::versionFour);
  return m;
}

// The octets of LoginAarq("alice", "pw12").
inline constexpr char kLoginAarq[] =
    "60 2F A1 07 06 05 2B 0C 00 81 5A 8A 02 06 80 "
    "AC 13 A2 11 A0 0F A0 0D 04 05 61 6C 69 63 65 04 04 70 77 31 32 "
    "BE 0B 28 09 A0 07 A0 05 03 03 00 10 00";

}  // namespace korvane::codec::testing
