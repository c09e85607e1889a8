// One ROSE unit through the codec's entry points (DecodeMessage, EncodeMessage,
// PrintMessage): decode, re-encode, print, and the same of a copy that outlives the
// original, and of the original after a second copy is gone. Also the invoke and
// return-result envelopes around an operation's argument or result octets.
//
// Thread rules: none; each call works on its own messages.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "korvane/codec.h"
#include "korvane/codec_testing/hex.h"

namespace korvane::codec::testing {

using korvane::testing::Octets;
using korvane::testing::ToHex;

// tag, shortest definite length, content.
inline Octets Tlv(unsigned char tag, const Octets& content) {
  Octets out{tag};
  std::size_t n = content.size();
  if (n < 0x80) {
    out.push_back(static_cast<unsigned char>(n));
  } else if (n < 0x100) {
    out.push_back(0x81);
    out.push_back(static_cast<unsigned char>(n));
  } else {
    out.push_back(0x82);
    out.push_back(static_cast<unsigned char>(n >> 8));
    out.push_back(static_cast<unsigned char>(n));
  }
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

// An INTEGER of 0 .. 0x7FFF in its shortest form.
inline Octets RoseInteger(int value) {
  Octets content;
  if (value > 127) content.push_back(static_cast<unsigned char>(value >> 8));
  content.push_back(static_cast<unsigned char>(value));
  return Tlv(0x02, content);
}

inline Octets Concat(Octets a, const Octets& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// An invoke of operation carrying the argument's complete encoding.
inline Octets RoseInvoke(int invokeId, int operation, const Octets& argument) {
  return Tlv(0xA1, Concat(Concat(RoseInteger(invokeId), RoseInteger(operation)), argument));
}

// A return result of operation carrying the result's complete encoding (none when empty).
inline Octets RoseResult(int invokeId, int operation, const Octets& result) {
  return Tlv(0xA2,
             Concat(RoseInteger(invokeId), Tlv(0x30, Concat(RoseInteger(operation), result))));
}

// EncodeMessage into its block, as hex; "" when it encodes nothing.
inline std::string EncodeMessageHex(const CSTAMsg& message) {
  unsigned char block[kEncodeBlockSize];
  std::size_t n = EncodeMessage(message, block, sizeof block);
  return ToHex(block, n);
}

inline std::string PrintMessageText(const CSTAMsg& message) {
  std::ostringstream out;
  PrintMessage(message, out);
  return out.str();
}

struct RoseTrip {
  bool decoded = false;
  std::string errorText;  // what DecodeMessage wrote
  std::string reencoded;  // the decoded message, encoded again
  std::string printed;
  std::string afterCopyGone;  // the message encoded again once a copy of it is destroyed
  std::string copyReencoded;  // a copy, encoded after the original is destroyed
  std::string copyPrinted;
};

// Decodes wire; inspect (when given) sees the decoded message before anything else.
inline RoseTrip RoseRoundTrip(const Octets& wire,
                              const std::function<void(CSTAMsg&)>& inspect = {}) {
  RoseTrip trip;
  auto message = std::make_unique<CSTAMsg>();
  std::ostringstream errors;
  trip.decoded = DecodeMessage(*message, wire.data(), wire.size(), &errors);
  trip.errorText = errors.str();
  if (!trip.decoded) return trip;
  if (inspect) inspect(*message);
  trip.reencoded = EncodeMessageHex(*message);
  trip.printed = PrintMessageText(*message);
  { CSTAMsg passing(*message); }
  trip.afterCopyGone = EncodeMessageHex(*message);
  CSTAMsg copy(*message);
  message.reset();  // the copy owns its own argument or result
  trip.copyReencoded = EncodeMessageHex(copy);
  trip.copyPrinted = PrintMessageText(copy);
  return trip;
}

}  // namespace korvane::codec::testing
