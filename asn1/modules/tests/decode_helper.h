// Test-only helpers: encode a generated value to octets, and decode octets into one while
// keeping what the codec entry point hides (the failure code, the error text, the octets read).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/asn1/generated.h"

namespace korvane::asn1::testing {

using Octets = std::vector<unsigned char>;

inline Octets Hex(std::string_view text) {
  Octets out;
  unsigned value = 0;
  int digits = 0;
  for (char c : text) {
    if (c == ' ') continue;
    value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    if (++digits == 2) {
      out.push_back(static_cast<unsigned char>(value));
      value = digits = 0;
    }
  }
  return out;
}

inline std::string ToHex(const Octets& octets) {
  std::string out;
  char octet[4];
  for (size_t i = 0; i < octets.size(); ++i) {
    std::snprintf(octet, sizeof octet, i == 0 ? "%02X" : " %02X", octets[i]);
    out += octet;
  }
  return out;
}

template <typename T>
Octets Encode(const T& value, bool* writeError = nullptr) {
  unsigned char block[4096];
  AsnBuf buf;
  buf.InitForEncode(block, sizeof block);
  AsnLen n = value.BEnc(buf);
  if (writeError) *writeError = buf.writeError;
  return Octets(buf.dataStart, buf.dataStart + n);
}

struct DecodeResult {
  int code = 0;           // 0 on success, else the raised code
  std::string errorText;  // what the decoders wrote to the error stream
  AsnLen octetsRead = 0;
};

template <typename T>
DecodeResult DecodeForTest(T& value, const Octets& octets) {
  char text[512];
  obgstream errors(text, sizeof text);
  AsnBuf buf;
  buf.InitForDecode(octets.data(), octets.size());
  buf.errorStream = &errors;
  AsnFailureContext failure;
  DecodeResult r;
  try {
    value.BDec(buf, r.octetsRead, failure);
  } catch (const AsnDecodeException& e) {
    r.code = e.code();
  }
  r.errorText = std::string(errors.Text());
  return r;
}

template <typename T>
std::string PrintText(const T& value) {
  static char text[32768];
  obgstream os(text, sizeof text);
  os << value;
  return std::string(os.Text());
}

}  // namespace korvane::asn1::testing
