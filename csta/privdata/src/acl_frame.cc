/*
 * Splits an ACL frame into application, action and typed payload, and writes it back. Reading
 * picks the payload type from the application octet. Writing picks the packer from the type the
 * variant holds, so code that changes Application must replace the payload too.
 */
#include "korvane/privdata/acl_frame.h"

namespace korvane::privdata {

void UnpackAclFrame(ACL2& frame, std::span<const std::uint8_t> octets) {
  // A frame that is too short or starts otherwise leaves the target as it was, earlier payload
  // included.
  if (octets.size() < 4 || octets[0] != ACL2::kFrameStart) return;
  frame.Application = octets[2];
  frame.Action = octets[3];
  const auto payload = octets.subspan(4);
  switch (frame.Application) {
    case ACL2::AMHOSTApplication:
      frame.payload.emplace<AMHOST>().Unpack(payload);
      break;
    case ACL2::MRApplication:
      frame.payload.emplace<MR>().Unpack(payload);
      break;
    case ACL2::MAINTApplication:
      frame.payload.emplace<MAINT>().Unpack(payload);
      break;
    case ACL2::CPSTREQApplication:
      frame.payload.emplace<CPSTREQ>().Unpack(payload);
      break;
    case ACL2::SysTRACEApplication:
      // SysTRACE counts the header as its first group, so 1A 04 F0 A2 alone still yields action
      // 162.
      frame.payload.emplace<SysTRACE>().Unpack(octets);
      break;
    default:
      frame.payload.emplace<std::monostate>();
      break;
  }
}

namespace {

struct PayloadPacker {
  OctetWriter& out;
  std::uint32_t action;

  std::size_t operator()(std::monostate) const { return 0; }
  // Needs the frame's action, because a trace with that same action writes no octets.
  std::size_t operator()(const SysTRACE& trace) const { return trace.Pack(out, action); }
  template <class T>
  std::size_t operator()(const T& payload) const {
    return payload.Pack(out);
  }
};

bool CarriesPayload(std::uint32_t application) {
  switch (application) {
    case ACL2::AMHOSTApplication:
    case ACL2::MRApplication:
    case ACL2::MAINTApplication:
    case ACL2::CPSTREQApplication:
    case ACL2::SysTRACEApplication:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::size_t PackAclFrame(const ACL2& frame, OctetWriter& out) {
  const std::uint8_t header[] = {ACL2::kFrameStart, ACL2::kHeaderLength,
                                 static_cast<std::uint8_t>(frame.Application),
                                 static_cast<std::uint8_t>(frame.Action)};
  out.Put(header);
  if (!CarriesPayload(frame.Application)) return sizeof header;
  // The mask matches the single action octet in the header: 0x1A2 is written, and compared, as
  // 0xA2.
  return sizeof header + std::visit(PayloadPacker{out, frame.Action & 0xFFu}, frame.payload);
}

}  // namespace korvane::privdata
