// One generated value outside any envelope, the way the tests handle it: decoded with its
// own BDec keeping what the codec entry point hides (the failure code, the error text, the
// octets read), encoded with its BEnc, and printed as the traces print it.
//
// Thread rules: none; every helper works on its own buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "korvane/asn1/runtime.h"
#include "korvane/codec_testing/hex.h"

namespace korvane::testing {

// What one BDec made of the input.
struct DecodeResult {
  int code = 0;                 // 0 on success, else the raised code
  std::string errorText;        // what the decoders wrote to the error stream
  asn1::AsnLen octetsRead = 0;  // the octets the decoder counted
  bool readError = false;       // the buffer was read past its end
};

// Decodes octets into value with its own BDec, as the operation dispatchers do.
template <typename T>
DecodeResult DecodeForTest(T& value, const unsigned char* data, std::size_t size) {
  char text[512];
  asn1::obgstream errors(text, sizeof text);
  asn1::AsnBuf buf;
  buf.InitForDecode(data, size);
  buf.errorStream = &errors;
  asn1::AsnFailureContext failure;
  DecodeResult result;
  try {
    value.BDec(buf, result.octetsRead, failure);
  } catch (const asn1::AsnDecodeException& e) {
    result.code = e.code();
  }
  result.errorText = std::string(errors.Text());
  result.readError = buf.ReadError();
  return result;
}

template <typename T>
DecodeResult DecodeForTest(T& value, const Octets& octets) {
  return DecodeForTest(value, octets.data(), octets.size());
}

// The error text without its last line ends.
inline std::string WithoutLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The encode block of the helpers: room for the largest record the tables build.
inline constexpr std::size_t kEncodeBlock = 16384;

// The complete encoding (for a CHOICE, its BEnc is its content); empty when the value does
// not encode into a block of blockSize octets.
template <typename T>
Octets Encode(const T& value, std::size_t blockSize = kEncodeBlock) {
  std::vector<unsigned char> block(blockSize);
  asn1::AsnBuf buf;
  buf.InitForEncode(block.data(), block.size());
  value.BEnc(buf);
  if (buf.WriteError()) return {};
  return Octets(buf.dataStart, buf.dataEnd);
}

// The octets BEnc says it wrote, also when it failed; writeError tells whether it did.
template <typename T>
Octets Encode(const T& value, bool* writeError, std::size_t blockSize = kEncodeBlock) {
  std::vector<unsigned char> block(blockSize);
  asn1::AsnBuf buf;
  buf.InitForEncode(block.data(), block.size());
  asn1::AsnLen written = value.BEnc(buf);
  if (writeError) *writeError = buf.WriteError();
  return Octets(buf.dataStart, buf.dataStart + written);
}

// The text form, as the traces print it: from a fresh line, indent step 4 unless told.
std::string PrintText(const asn1::AsnType& value, bool tagMode = false,
                      std::uint16_t indentStep = 4);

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

}  // namespace korvane::testing
