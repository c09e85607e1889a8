// Helpers of the private-data tests: hexadecimal octet texts, packing into a
// buffer and printing into a text.
#pragma once

#include <array>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/asn1/obgstream.h"
#include "korvane/privdata/octet_writer.h"
#include "korvane/privdata/office_private_data.h"

namespace korvane::privdata::testing {

// "1A 04 06 C4" -> {0x1A, 0x04, 0x06, 0xC4}; 'x' stands for one octet of the letter x.
inline Octets Hex(std::string_view text) {
  Octets out;
  unsigned value = 0;
  int digits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ') continue;
    if (c == '\'') {
      out.push_back(static_cast<std::uint8_t>(text[i + 1]));
      i += 2;
      continue;
    }
    value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    if (++digits == 2) {
      out.push_back(static_cast<std::uint8_t>(value));
      value = 0;
      digits = 0;
    }
  }
  return out;
}

inline std::string ToHex(std::span<const std::uint8_t> octets) {
  std::string out;
  char text[4];
  for (std::size_t i = 0; i < octets.size(); ++i) {
    std::snprintf(text, sizeof text, i == 0 ? "%02X" : " %02X", octets[i]);
    out += text;
  }
  return out;
}

struct Packed {
  std::string hex;
  std::size_t count = 0;
  bool failed = false;
};

// Runs a packer over a zeroed buffer of `capacity` octets.
inline Packed Pack(const std::function<std::size_t(OctetWriter&)>& pack,
                   std::size_t capacity = kPackBufferSize) {
  std::vector<std::uint8_t> buffer(capacity);
  OctetWriter out(buffer);
  Packed packed;
  packed.count = pack(out);
  packed.failed = out.Failed();
  if (!packed.failed) packed.hex = ToHex(std::span(buffer).first(out.Position()));
  return packed;
}

inline OfficePrivateData Decode(std::string_view hex) {
  OfficePrivateData value;
  UnpackOfficePrivateData(value, Hex(hex));
  return value;
}

struct Encoded {
  std::string hex;
  bool complete = true;
};

// The content that EncodeOfficePrivateData writes.
inline Encoded Encode(const OfficePrivateData& value) {
  std::vector<std::uint8_t> block(2 * kPackBufferSize);
  asn1::AsnBuf buf;
  buf.InitForEncode(block.data(), block.size());
  const asn1::AsnLen n = EncodeOfficePrivateData(value, buf);
  return {ToHex({buf.dataStart, n}), !buf.WriteError()};
}

// The content rebuilt from the structured form (PackOfficePrivateData).
inline Encoded Rebuild(const OfficePrivateData& value) {
  std::array<std::uint8_t, kPackBufferSize> work{};
  const PackedPrivateData packed = PackOfficePrivateData(value, work);
  return {ToHex(std::span(work).first(packed.count)), packed.complete};
}

// The text that `print` writes to a fresh stream (tag mode off, step 4).
inline std::string PrintText(const std::function<void(asn1::obgstream&)>& print,
                             bool tagMode = false) {
  static thread_local char text[32768];
  asn1::obgstream os(text, sizeof text, tagMode, 4);
  print(os);
  return std::string(os.Text());
}

}  // namespace korvane::privdata::testing
