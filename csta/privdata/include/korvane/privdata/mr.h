// MR, the payload of message-register frames (application 3): call-charge records.
//
// Payload: header 21 06 00 00 <MessageType> 00, then MR elements. Octet 1 of an
// element is the number of octets that the whole element takes. By kind:
//   1  <code> 04 <value> 00                      one-octet value
//   2  <code> <n+4> <n> <n octets> 00            octets, n at most 251
//   3  <code> 08 00 00 <h> <m> <s> 00            time
//   4  <code> 08 00 <four octets, LSB first> 00  unsigned 32-bit value
//   5  <code> 08 00 00 <three date octets> 00    date
// Codes of kind 0 have no layout: they are stepped over when read and not written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "korvane/privdata/element_list.h"
#include "korvane/privdata/element_types.h"
#include "korvane/privdata/octet_writer.h"

namespace korvane::asn1 {
class obgstream;
}

namespace korvane::privdata {

namespace detail {
struct KindEntry {
  std::uint8_t code;
  std::uint8_t kind;
  const char* name;
};

inline constexpr KindEntry kMrKinds[] = {
    {0x79, 2, "Calling Party Number"},
    {0xA0, 2, "Account Code"},
    {0xB2, 2, "Source Extension"},
    {0xB3, 2, "Source Trunk"},
    {0xB5, 2, "Destination Extension"},
    {0xB6, 2, "Destination Trunk"},
    {0xB8, 5, "Call Start Date"},
    {0xB9, 3, "Call Start Time"},
    {0xBA, 1, "Hours"},
    {0xBB, 1, "Minutes"},
    {0xBC, 1, "Seconds"},
    {0xBE, 2, "Listed Directory Number"},
    {0xC6, 4, "Charge Units"},
    {0xC9, 1, "Call Forwarding To Central Office"},
    {0xCF, 1, "Communication Service"},
    {0xD0, 1, "Cause"},
    {0xD1, 2, "Record Type"},
};

template <std::size_t N>
constexpr std::array<std::uint8_t, 256> KindTable(const KindEntry (&entries)[N]) {
  std::array<std::uint8_t, 256> table{};
  for (const KindEntry& entry : entries) table[entry.code] = entry.kind;
  return table;
}

template <std::size_t N>
constexpr const char* KindName(const KindEntry (&entries)[N], std::uint32_t code) {
  for (const KindEntry& entry : entries) {
    if (entry.code == code) return entry.name;
  }
  return nullptr;
}
}  // namespace detail

// The value layout kind of every MR element code (0: none).
inline constexpr std::array<std::uint8_t, 256> MrElementKinds = detail::KindTable(detail::kMrKinds);

struct MR_Element {
  std::uint8_t code = 0;
  std::uint8_t kind = 0;  // what MrElementKinds gave the code when it was read
  std::uint32_t value = 0;
  Octets octets;
  std::array<std::uint8_t, 3> time{};  // hour, minute, second
  std::array<std::uint8_t, 3> date{};

  // Whether the element at the start of `octets` lies wholly within them.
  static bool Fits(std::span<const std::uint8_t> octets);
  // Reads the element (which must fit) and returns its length octet.
  std::size_t Unpack(std::span<const std::uint8_t> octets);
  // Writes the layout of the code's kind; nothing for kind 0.
  std::size_t Pack(OctetWriter& out) const;
  void Print(asn1::obgstream& os) const;

  bool operator==(const MR_Element&) const = default;
};

struct MR {
  enum : std::uint32_t {
    Register = 1,
    RegisterAcknowledge = 2,
    RegisterReject = 3,
    Cancel = 4,
    CancelAcknowledge = 5,
    Data = 6,
    DataAcknowledge = 7,
    DataNegativeAcknowledge = 8
  };
  std::uint32_t MessageType = Register;
  ElementList<MR_Element> Elements;

  void Unpack(std::span<const std::uint8_t> payload);
  std::size_t Pack(OctetWriter& out) const;
  void Print(asn1::obgstream& os) const;

  bool operator==(const MR&) const = default;
};

}  // namespace korvane::privdata
