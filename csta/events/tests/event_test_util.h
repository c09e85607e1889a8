// Helpers of the event type tests: hexadecimal octet texts, element building with computed
// lengths, encoding with BEnc, decoding with BDec (code, error text, octets consumed) and the
// trace text of a value.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/asn1/runtime.h"
#include "korvane/csta/events.h"

namespace korvane::csta::events_testing {

using namespace korvane::asn1;  // NOLINT: the runtime names are the vocabulary here
using Octets = std::vector<unsigned char>;

// "30 05 80" -> {0x30, 0x05, 0x80}; blanks are ignored.
inline Octets Hex(std::string_view text) {
  Octets out;
  unsigned value = 0;
  int digits = 0;
  for (char c : text) {
    if (c == ' ') continue;
    value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    if (++digits == 2) {
      out.push_back(static_cast<unsigned char>(value));
      value = 0;
      digits = 0;
    }
  }
  return out;
}

inline std::string ToHex(const unsigned char* p, std::size_t n) {
  std::string out;
  char octet[4];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(octet, sizeof octet, i == 0 ? "%02X" : " %02X", p[i]);
    out += octet;
  }
  return out;
}

inline std::string Normal(std::string_view hex) {
  Octets o = Hex(hex);
  return ToHex(o.data(), o.size());
}

// One element: the identifier octet, the shortest definite length of the content, the content.
inline std::string Tlv(unsigned tag, std::string_view contentHex) {
  std::size_t n = Hex(contentHex).size();
  char head[48];
  if (n < 0x80) {
    std::snprintf(head, sizeof head, "%02X %02zX", tag, n);
  } else if (n < 0x100) {
    std::snprintf(head, sizeof head, "%02X 81 %02zX", tag, n);
  } else {
    std::snprintf(head, sizeof head, "%02X 82 %02zX %02zX", tag, n >> 8, n & 0xFF);
  }
  std::string out = head;
  if (n) out += " " + Normal(contentHex);
  return out;
}

// The value's complete encoding (its BEnc), as hexadecimal text.
template <typename T>
std::string EncodeHex(const T& value) {
  std::vector<unsigned char> block(8192);
  AsnBuf buf;
  buf.InitForEncode(block.data(), block.size());
  AsnLen written = value.BEnc(buf);
  EXPECT_FALSE(buf.WriteError());
  EXPECT_EQ(written, buf.DataLength());
  return ToHex(buf.dataStart, buf.DataLength());
}

// What one BDec made of the input.
struct Decoded {
  int code = 0;         // 0, or the code the decode failed with
  std::string error;    // the text written to the error stream, without the last line end
  AsnLen consumed = 0;  // octets counted by the decoder
};

template <typename T>
Decoded DecodeInto(const Octets& input, T& value) {
  char text[512];
  obgstream errors(text, sizeof text);
  AsnBuf buf;
  buf.InitForDecode(input.data(), input.size());
  buf.errorStream = &errors;
  AsnFailureContext failure;
  Decoded out;
  try {
    value.BDec(buf, out.consumed, failure);
  } catch (const AsnDecodeException& e) {
    out.code = e.code();
  }
  out.error = std::string(errors.Text());
  while (!out.error.empty() && (out.error.back() == '\n' || out.error.back() == '\r')) {
    out.error.pop_back();
  }
  return out;
}

template <typename T>
Decoded DecodeHex(std::string_view hex) {
  T value;
  return DecodeInto(Hex(hex), value);
}

// The trace text of a value, printed from a fresh line with indent step 4.
inline std::string PrintText(const AsnType& value, bool tagMode = false) {
  std::vector<char> text(65536);
  obgstream os(text.data(), text.size(), tagMode);
  os << value;
  return std::string(os.Text());
}

// The members of the one-octet connection 01, a subject device notKnown and so on: the
// building blocks of the event fixtures.
inline constexpr const char* kConnection = "6B 03 80 01 01";
inline constexpr const char* kSubject = "63 02 87 00";
inline constexpr const char* kCalling = "61 02 87 00";
inline constexpr const char* kCalled = "62 02 87 00";
inline constexpr const char* kRedirection = "64 02 89 00";
inline constexpr const char* kDevice = "30 03 80 01 31";  // DeviceID, dialing number "1"

// A report of monitor 00 01 carrying `eventContent` as alternative `eventTag` of the family
// under `familyTag`.
inline std::string Report(unsigned familyTag, unsigned eventTag, const std::string& eventContent) {
  return Tlv(0x30, "55 02 00 01 " + Tlv(familyTag, Tlv(eventTag, eventContent)));
}

}  // namespace korvane::csta::events_testing
