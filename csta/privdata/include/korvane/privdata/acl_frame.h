// ACL2, one ACL frame inside vendor private data, and its two entry points.
//
// Frame layout: 1A 04 <Application> <Action>, then the payload of the application
// (little-endian numbers): 2 AMHOST, 3 MR, 6 MAINT, 7 CPSTREQ, 240 SysTRACE.
// Other applications carry no payload object.
//
// Thread rules: none of its own; a frame belongs to the message that holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "korvane/privdata/amhost.h"
#include "korvane/privdata/cpstreq.h"
#include "korvane/privdata/maint.h"
#include "korvane/privdata/mr.h"
#include "korvane/privdata/octet_writer.h"
#include "korvane/privdata/systrace.h"

namespace korvane::asn1 {
class obgstream;
}

namespace korvane::privdata {

struct ACL2 {
  static constexpr std::uint8_t kFrameStart = 0x1A;
  static constexpr std::uint8_t kHeaderLength = 0x04;
  enum : std::uint32_t {
    TDS = 1,
    AMHOSTApplication = 2,
    MRApplication = 3,
    MAINTApplication = 6,
    CPSTREQApplication = 7,
    SysTRACEApplication = 240,
    NoApplication = 255
  };
  enum : std::uint32_t {
    TRACER_START = 162,
    TRACER_STOP = 163,
    QUEUE_STATUS = 164,
    RESET_QUEUE = 165,
    START = 192,
    STOP = 193,
    STARTACK = 194,
    STARTNACK = 195,
    AINFO = 196
  };

  using Payload = std::variant<std::monostate, AMHOST, MR, MAINT, CPSTREQ, SysTRACE>;

  std::uint32_t Application = NoApplication;
  std::uint32_t Action = 0;
  Payload payload;

  template <class T>
  T* PayloadAs() {
    return std::get_if<T>(&payload);
  }
  template <class T>
  const T* PayloadAs() const {
    return std::get_if<T>(&payload);
  }
  bool HasPayload() const { return !std::holds_alternative<std::monostate>(payload); }

  void Print(asn1::obgstream& os) const;

  bool operator==(const ACL2&) const = default;
};

// Fills a fresh frame from `octets`; fewer than 4 octets, or a first octet other
// than 1A, leave it untouched.
void UnpackAclFrame(ACL2& frame, std::span<const std::uint8_t> octets);

// Writes the frame and returns the octets written (4 plus the payload's).
// No room left, or a value too long for its one-octet length, shows in out.Failed().
std::size_t PackAclFrame(const ACL2& frame, OctetWriter& out);

}  // namespace korvane::privdata
