// Small helpers for the capability type tests: octets from hex text, and the encode,
// decode, copy and print of one generated value outside any envelope.
//
// Thread rules: none; every helper works on its own buffers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "korvane/asn1/runtime.h"

namespace korvane::csta::test {

using Octets = std::vector<std::uint8_t>;

// "30 0A 6B 03" -> {0x30, 0x0A, 0x6B, 0x03}; blanks are ignored.
Octets Hex(const std::string& text);
std::string ToHex(const Octets& octets);

// The outcome of one decode: code 0 when it succeeded.
struct DecodeOutcome {
  int code = 0;
  std::string errorText;
  bool readError = false;
};

// Decodes value from octets with its own BDec, as the operation dispatchers do.
template <typename T>
DecodeOutcome Decode(T& value, const Octets& octets) {
  korvane::asn1::AsnBuf buf;
  buf.InitForDecode(octets.data(), octets.size());
  char text[512];
  korvane::asn1::obgstream errors(text, sizeof text);
  buf.errorStream = &errors;
  korvane::asn1::AsnFailureContext failure;
  korvane::asn1::AsnLen consumed = 0;
  DecodeOutcome outcome;
  try {
    value.BDec(buf, consumed, failure);
  } catch (const korvane::asn1::AsnDecodeException& e) {
    outcome.code = e.code();
  }
  outcome.errorText = std::string(errors.Text());
  outcome.readError = buf.ReadError();
  return outcome;
}

// The complete encoding (for a CHOICE, its BEnc is its content).
template <typename T>
Octets Encode(const T& value) {
  static unsigned char block[16384];
  korvane::asn1::AsnBuf buf;
  buf.InitForEncode(block, sizeof block);
  const_cast<T&>(value).BEnc(buf);
  if (buf.WriteError()) return {};
  return Octets(buf.dataStart, buf.dataEnd);
}

// The text form, as the traces print it: plain mode, step 4, from a fresh line.
std::string PrintText(const korvane::asn1::AsnType& value);

// Gives an owning member (a plain or a smart owning pointer) a fresh value and returns it.
template <typename P>
auto& Make(P& member) {
  if constexpr (std::is_pointer_v<P>) {
    using T = std::remove_pointer_t<P>;
    delete member;
    member = new T;
    return *member;
  } else {
    using T = typename P::element_type;
    member = std::make_unique<T>();
    return *member;
  }
}

}  // namespace korvane::csta::test
