// Reading one vendor element. Every read is checked against the octets given:
// an element whose layout needs an octet beyond them is not taken (0).
#include <algorithm>

#include "korvane/privdata/office_private_data_element.h"

namespace korvane::privdata {
namespace {

using Span = std::span<const std::uint8_t>;
using E = OfficePrivateDataElement;

// Copies n octets starting at from. It checks nothing itself: callers must already have proved
// that from + n is at most in.size(), or the iterators would pass the end.
Octets Slice(Span in, std::size_t from, std::size_t n) {
  return Octets(in.begin() + static_cast<std::ptrdiff_t>(from),
                in.begin() + static_cast<std::ptrdiff_t>(from + n));
}

// A start at or past the end gives an empty value; the test also keeps in.size() - from from
// wrapping round.
Octets Tail(Span in, std::size_t from) {
  return from < in.size() ? Slice(in, from, in.size() - from) : Octets{};
}

// Joins octets most significant first, so 01 02 gives 0x0102, which is 258. The caller checks the
// bounds, and width must not exceed 4 or the leading octet is shifted out of the 32 bits.
std::uint32_t BigEndian(Span in, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = (value << 8) | in[at + i];
  return value;
}

// [code][n][n octets]
std::size_t UnpackOctetString(E& e, std::uint32_t cid, Span in) {
  // The size test must come first, because in[1] exists only when there are two octets. A count of
  // 0 is accepted: the value is empty and 2 octets are taken.
  if (in.size() < 2 || 2u + in[1] > in.size()) return 0;
  e.choiceId = cid;
  e.object.emplace<Octets>(Slice(in, 2, in[1]));
  return 2u + in[1];
}

// [code][n][n octets][00]: agent and new-master-device identifiers are written with a zero
// octet after the value that n does not count. Reading it as the next element's code would
// misread the list, and a unit would grow by one element on every decode and encode, so the
// zero is taken with the element when it is there; a peer may leave it out.
std::size_t UnpackZeroEndedOctetString(E& e, std::uint32_t cid, Span in) {
  const std::size_t taken = UnpackOctetString(e, cid, in);
  if (taken != 0 && taken < in.size() && in[taken] == 0x00) return taken + 1;
  return taken;
}

// A sub-element [code][n][n octets] at q, when there is one with that code.
// Returns false when it is there but runs past the end.
bool UnpackSub(Span in, std::size_t& q, std::uint8_t code, std::optional<Octets>& into) {
  // Absence is not a failure: q and into stay as they were, and the next call tries its own code
  // at the same place. Sub-elements are therefore found only in the order in which the caller asks
  // for them.
  if (q >= in.size() || in[q] != code) return true;
  if (q + 1 >= in.size() || q + 2 + in[q + 1] > in.size()) return false;
  into = Slice(in, q + 2, in[q + 1]);
  q += 2u + in[q + 1];
  return true;
}

// The result is where q stops after the optional sub-elements, not a length taken from in[1]. With
// neither sub-element present it is 2.
std::size_t UnpackPartnerConnection(E& e, Span in) {
  if (in.size() < 4) return 0;
  PrivPartnerConnection pc;
  std::size_t q = 2;
  if (!UnpackSub(in, q, 0xC3, pc.callID) || !UnpackSub(in, q, 0xD3, pc.deviceID)) return 0;
  e.Set<E::PrivPartnerConnectionCid>(std::move(pc));
  return q;
}

std::size_t UnpackCdrExtensions(E& e, Span in) {
  if (in.size() < 3) return 0;
  PrivCdrExtensions cdr;
  std::size_t q = 2;
  if (in[2] == 0xC6) {
    // Six octets are required whatever in[3] says, since octets 4 and 5 are both read below. The
    // step uses the count: with in[3] = 2, q becomes 6.
    if (in.size() < 6 || 4u + in[3] > in.size()) return 0;
    cdr.ringDuration = CRingDuration{Slice(in, 4, 1), Slice(in, 5, 1)};
    q = 4u + in[3];
  }
  if (!UnpackSub(in, q, 0xC7, cdr.MSN) || !UnpackSub(in, q, 0xC8, cdr.ProviderCBC)) return 0;
  e.Set<E::PrivCdrExtensionsCid>(std::move(cdr));
  return q;
}

std::size_t UnpackCallLinkage(E& e, Span in) {
  if (in.size() < 5 || in[1] == 0) return 0;
  CPrivCallLinkage link;
  link.length = in[1];
  std::size_t g = 0;
  if (in[2] == 0xC4) {
    g = in[3];
    if (4 + g > in.size()) return 0;
    link.aclGid.length = static_cast<std::uint32_t>(g);
    link.aclGid.value = Slice(in, 4, g);
  }
  // Two leading octets, two for the first sub-element's code and count, then its g octets. In E7
  // 06 C4 01 aa C5 01 bb, g is 1, tidAt is 5 and the value lies at 7. Without C4, g stays 0 and
  // the second one is looked for at 4.
  const std::size_t tidAt = g + 4;
  if (g + 2 < link.length && tidAt < in.size() && in[tidAt] == 0xC5) {
    if (tidAt + 1 >= in.size()) return 0;
    const std::size_t t = in[tidAt + 1];
    if (tidAt + 2 + t > in.size()) return 0;
    link.aclTid.length = static_cast<std::uint32_t>(t);
    link.aclTid.value = Slice(in, tidAt + 2, t);
  }
  // The step follows the element's own length octet, so octets inside it that matched no
  // sub-element are passed over. It can exceed in.size(); WalkElements then ends the list there.
  const std::size_t taken = link.length + 2u;
  e.Set<E::PrivCallLinkageCid>(std::move(link));
  return taken;
}

std::size_t UnpackButtonInformationResult(E& e, Span in) {
  if (in.size() < 2 || in[1] == 0) return 0;
  // Only the counts 1 and 2 bring identifier octets that are read here; for a larger number none
  // is required and both identifiers stay unset.
  const std::size_t ids = in[1] == 1 || in[1] == 2 ? in[1] : 0;
  if (2 + ids > in.size()) return 0;
  PrivButtonInformationResult result;
  result.numberOfBLFs = in[1];
  if (ids >= 1) result.id1 = Slice(in, 2, 1);
  if (ids == 2) result.id2 = Slice(in, 3, 1);
  result.received = Slice(in, 0, in.size());
  e.Set<E::PrivButtonInformationResultCid>(std::move(result));
  return in.size();
}

// Fixed layout of 24 octets: two-octet numbers at 2, 4, 8 and 10, four-octet numbers at 14 and 20.
// The octets between them are counted but not stored.
std::size_t UnpackTracerStatus(E& e, Span in) {
  if (in.size() < 24) return 0;
  e.Set<E::PrivTracerStatusInfoCid>({BigEndian(in, 2, 2), BigEndian(in, 4, 2), BigEndian(in, 8, 2),
                                     BigEndian(in, 10, 2), BigEndian(in, 14, 4),
                                     BigEndian(in, 20, 4)});
  return 24;
}

}  // namespace

// Chooses the layout by the first octet and returns the octets taken. Each return of 0 comes
// before the element is changed, so a refused element keeps its earlier state. Codes without a
// case also give 0, which ends the walk in WalkElements.
std::size_t OfficePrivateDataElement::Unpack(Span in) {
  if (in.empty()) return 0;
  E& e = *this;
  switch (in[0]) {
    case 0x00:
      return UnpackZeroEndedOctetString(e, PrivAgentIDCid, in);
    case 0xD3:
      return UnpackOctetString(e, PrivDeviceIDCid, in);
    case 0xDC:
      return UnpackZeroEndedOctetString(e, PrivNewMasterDeviceIDCid, in);
    case 0xDD:
      return UnpackOctetString(e, PrivPartnerDeviceIDCid, in);
    case 0x09:
      if (in.size() < 3) return 0;
      Set<PrivHCSDCid>({in[2]});
      return 3;
    case 0xEE:
      if (in.size() < 4) return 0;
      Set<PrivCallQLenCid>(in[2]);
      return 4;
    case 0xE0:
      if (in.size() < 5) return 0;
      Set<PrivTDSCid>({in[2], in[3], in[4]});
      return 5;
    case 0xEF:
      return UnpackPartnerConnection(e, in);
    case 0xE8:
    case 0xC9:
      if (in.size() < 3) return 0;
      if (in[0] == 0xE8) {
        Set<PrivDeviceIndicationCid>({}).flags = in[2];
      } else {
        Set<PrivExtendedRequestCid>({}).flags = in[2];
      }
      return 3;
    case 0xE9:
      if (in.size() < 6) return 0;
      Set<PrivSDConnectionIDCid>({Slice(in, 2, 2), in[4]});
      return 6;
    case 0xAF:
      if (in.size() < 4) return 0;
      Set<PrivTracerActionCid>({in[3]});
      return 4;
    case 0xB0:
      return UnpackTracerStatus(e, in);
    case 0xEC:
      if (in.size() < 6) return 0;
      // Six octets are enough to read the element, and up to eight are kept as received. The step
      // is 8 even when only 6 or 7 are there, so the caller has to compare it with what is left.
      Set<PrivButtonInformationCid>(
          {Slice(in, 2, 3), Slice(in, 0, std::min<std::size_t>(8, in.size()))});
      return 8;
    case 0xED:
      return UnpackButtonInformationResult(e, in);
    case 0xEB:
      if (in.size() < 3) return 0;
      // From here the element takes all that is left, so nothing after it is read as an element of
      // its own. With 3 or 4 octets Tail gives an empty value.
      Set<PrivButtonPressEventInfoCid>({in[2] == 0x01, Tail(in, 4)});
      return in.size();
    case 0xE7:
      return UnpackCallLinkage(e, in);
    case 0xE6:
      // in[3] counts the octets from 4 on, and what follows them is kept as a tail. With in[3] =
      // 2, the counted value is octets 4 and 5 and the tail starts at 6.
      if (in.size() < 4 || 4u + in[3] > in.size()) return 0;
      Set<PrivTrunkInterfaceCid>({Slice(in, 0, 1), Slice(in, 1, 1), Slice(in, 2, 1),
                                  Slice(in, 4, in[3]), Tail(in, 4u + in[3])});
      return in.size();
    case 0xE5:
      if (in.size() < 2 || 2u + in[1] > in.size()) return 0;
      Set<PrivInvolvedGroupCid>({Slice(in, 2, in[1]), Tail(in, 2u + in[1])});
      return in.size();
    case 0xE4:
      return UnpackCdrExtensions(e, in);
    case 0x05:
      if (in.size() < 3) return 0;
      Set<PrivParkPositionCid>({Slice(in, 0, 1), Slice(in, 1, 1), Slice(in, 2, 1), Tail(in, 3)});
      return in.size();
    case 0xE1:
      if (in.size() < 4) return 0;
      Set<PrivRoutingOptionsCid>({in[2], in[3]});
      return 4;
    default:
      return 0;
  }
}

}  // namespace korvane::privdata
