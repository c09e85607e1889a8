// AMHOST, the payload of administration-host frames (application 2).
//
// Payload: header 1E 08 <NounNr> <VerbNr> 00 00 <MessageType> 00, then parameters.
// Octet 1 of a parameter is its length octet; by kind (see AmhostElementKinds):
//   1  <code> 04 <value> 00                  one-octet value
//   2  <code> <n+4> <n> <n octets> 00        octets, n at most 251
//   3  <code> 04 <low> <high>                16-bit value
//   4  <code> <n> <n octets>                 octets, n at most 255 (extent n + 2)
//   5  <code> 06 00 <h> <m> <s>              time
//   6  <code> 06 <Bitfield 0-7> <8-15> <Mask 0-7> <8-15>
//   7  <code> <n+4> <button> <mode> <device: n octets>
//   8  <code> <L>                            nothing read, nothing written
//   9  <code> 03 <status>                    DSS status
// Codes of kind 0 are stepped over by their length octet and not written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "korvane/privdata/element_list.h"
#include "korvane/privdata/element_types.h"
#include "korvane/privdata/mr.h"
#include "korvane/privdata/octet_writer.h"

namespace korvane::asn1 {
class obgstream;
}

namespace korvane::privdata {

namespace detail {
inline constexpr KindEntry kAmhostKinds[] = {
    {0x0A, 8, nullptr},
    {0xA1, 1, "COS Day/Night"},
    {0xA2, 2, "Call/Subscriber Number"},
    {0xA3, 2, "Name"},
    {0xA5, 2, "Personal Identification Number"},
    {0xA8, 1, "SwitchMode"},
    {0xA9, 2, "Switch Type"},
    {0xAB, 1, "Device Type"},
    {0xAD, 1, "Cause"},
    {0xAF, 9, " DSSINFO "},
    {0xB0, 7, " LEDBROADCASTELEMENT "},
    {0xD3, 4, "Device ID"},
    {0xD4, 4, "Announcement 1 ID"},
    {0xD5, 4, "Announcement 2 ID"},
    {0xD6, 4, "Music On Hold 1 ID"},
    {0xD7, 4, "Music On Hold 2 ID"},
    {0xD8, 4, "Device ID Night"},
    {0xD9, 4, "Overflow Device ID"},
    {0xE1, 3, "Announcement 1 Time"},
    {0xE3, 3, "Announcement 2 Recycle Time"},
    {0xE4, 3, "Announcement 2 Time"},
    {0xE6, 1, "Features"},
    {0xE7, 6, "Features2"},
    {0xED, 2, "Night Dial Number"},
    {0xEE, 2, "NITEPWD"},
    {0xF1, 1, "Overflow Threshold"},
    {0xF2, 3, "Overflow Time"},
    {0xF3, 3, "Pre-Announcement 1 Time"},
    {0xF4, 3, "Pre-Announcement 2 Time"},
    {0xF5, 1, "Queue Threshold Maximum"},
    {0xF6, 1, "Queue Threshold Minimum"},
    {0xF8, 5, "Time"},
};
}  // namespace detail

// The value layout kind of every AMHOST parameter code (0: none).
inline constexpr std::array<std::uint8_t, 256> AmhostElementKinds =
    detail::KindTable(detail::kAmhostKinds);

// A BIT STRING of 16 bits; bit i is the bit of value 1 << i.
struct AMHOST_Bitfield {
  static constexpr int kBits = 16;
  std::uint16_t bits = 0;

  bool GetBit(int i) const { return i >= 0 && i < kBits && (bits >> i) & 1u; }
  void SetBit(int i, bool on = true) {
    if (i < 0 || i >= kBits) return;
    bits = static_cast<std::uint16_t>(on ? bits | (1u << i) : bits & ~(1u << i));
  }
  bool IsEmpty() const { return bits == 0; }
  bool operator==(const AMHOST_Bitfield&) const = default;
};

struct AMHOST_Element {
  enum : std::uint32_t { CallRejectBit = 7 };
  std::uint32_t code = 0;
  std::uint32_t kind = 0;  // what AmhostElementKinds gave the code when it was read
  std::uint32_t value = 0;
  Octets octets;
  std::array<std::uint8_t, 3> time{};  // hour, minute, second
  Octets device;
  Octets button;
  Octets mode;
  bool dssStatus = false;
  AMHOST_Bitfield Bitfield;
  AMHOST_Bitfield Mask;

  // Whether the parameter at the start of `octets` lies wholly within them.
  static bool Fits(std::span<const std::uint8_t> octets);
  // Reads the parameter (which must fit) and returns its extent.
  std::size_t Unpack(std::span<const std::uint8_t> octets);
  // Writes the layout of the code's kind; nothing for kinds 0 and 8.
  std::size_t Pack(OctetWriter& out) const;
  void Print(asn1::obgstream& os) const;

  bool operator==(const AMHOST_Element&) const = default;
};

struct AMHOST {
  std::uint32_t NounNr = 0;
  std::uint32_t VerbNr = 0;
  std::uint32_t MessageType = 0;
  ElementList<AMHOST_Element> Elements;

  void Unpack(std::span<const std::uint8_t> payload);
  std::size_t Pack(OctetWriter& out) const;
  void Print(asn1::obgstream& os) const;

  bool operator==(const AMHOST&) const = default;
};

}  // namespace korvane::privdata
