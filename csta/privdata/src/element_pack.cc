// Writing one vendor element, the inverse of element_unpack.cc.
#include "korvane/privdata/office_private_data_element.h"

namespace korvane::privdata {
namespace {

using E = OfficePrivateDataElement;

// Lets an empty field go out as 00, so that the octets after it keep their places.
std::uint8_t FirstOctet(const Octets& octets) { return octets.empty() ? 0 : octets[0]; }

// Writes the lowest width octets of value, highest first: 300 (0x012C) with width 2 gives 01 2C.
// Any higher octets are dropped, so 65536 with width 2 gives 00 00.
void PutBigEndian(OctetWriter& out, std::uint32_t value, int width) {
  for (int i = width - 1; i >= 0; --i) out.Put(static_cast<std::uint8_t>(value >> (8 * i)));
}

// [code][n][octets], for the agent and new master identifiers followed by one 00.
void PackOctetString(OctetWriter& out, std::uint8_t code, const Octets& value, bool zeroAfter) {
  out.Put(code);
  out.PutCount(value.size());
  out.Put(value);
  if (zeroAfter) out.Put(0x00);
}

// An absent value writes nothing, whereas one that is present but empty still writes its code and
// a count of 0.
void PackSub(OctetWriter& out, std::uint8_t code, const std::optional<Octets>& value) {
  if (!value) return;
  out.Put(code);
  out.PutCount(value->size());
  out.Put(*value);
}

// The length goes out as 00 first and is patched once the optional parts are written. It leaves
// out the code and the length octet, hence the 2: a callID of 2 octets and a deviceID of 3 take 4
// and 5 octets, so the element has 11 octets and a length of 9.
void PackPartnerConnection(OctetWriter& out, const PrivPartnerConnection& pc) {
  const std::size_t start = out.Position();
  out.Put(0xEF);
  out.Put(0x00);  // L, known below
  PackSub(out, 0xC3, pc.callID);
  PackSub(out, 0xD3, pc.deviceID);
  out.PatchCount(start + 1, out.Position() - start - 2);
}

void PackCdrExtensions(OctetWriter& out, const PrivCdrExtensions& cdr) {
  const std::size_t start = out.Position();
  out.Put(0xE4);
  out.Put(0x00);  // L, known below
  // The 02 counts the two octets that follow: just the first octet of min and the first of sec.
  if (cdr.ringDuration) {
    out.Put(0xC6);
    out.Put(0x02);
    out.Put(FirstOctet(cdr.ringDuration->min));
    out.Put(FirstOctet(cdr.ringDuration->sec));
  }
  PackSub(out, 0xC7, cdr.MSN);
  PackSub(out, 0xC8, cdr.ProviderCBC);
  out.PatchCount(start + 1, out.Position() - start - 2);
}

void PackCallLinkage(OctetWriter& out, const CPrivCallLinkage& link) {
  out.Put(0xE7);
  out.PutCount(link.length);
  out.Put(0xC4);
  out.PutCount(link.aclGid.value.size());
  out.Put(link.aclGid.value);
  if (link.aclTid.length != 0) {
    out.Put(0xC5);
    out.PutCount(link.aclTid.value.size());
    out.Put(link.aclTid.value);
  }
}

// Here 06 counts the whole entry, code and length included: 2 octets plus either two numbers of 2
// octets or one of 4. The first four values go out as 16 bits, the last two as 32.
void PackTracerStatus(OctetWriter& out, const PrivTracerStatusInfo& s) {
  out.Put(0xB0);
  out.Put(0x06);
  PutBigEndian(out, s.maxQueuedMessages, 2);
  PutBigEndian(out, s.presentQueuedMessages, 2);
  out.Put(0xB1);
  out.Put(0x06);
  PutBigEndian(out, s.maxUsedCtiTasks, 2);
  PutBigEndian(out, s.presentUsedCtiTasks, 2);
  out.Put(0xB2);
  out.Put(0x06);
  PutBigEndian(out, s.maxSendBytes, 4);
  out.Put(0xB3);
  out.Put(0x06);
  PutBigEndian(out, s.maxReceiveBytes, 4);
}

// A built button information element is written as Unpack reads it:
// code, length 03, the three octets of the function, three octets 00 (8 in all).
void PackButtonInformation(OctetWriter& out, const PrivButtonInformation& info) {
  // When received is not empty it is written as it stands and buttonFunction is ignored, so a
  // change to buttonFunction then has no effect on the output.
  if (!info.received.empty()) return out.Put(info.received);
  out.Put(0xEC);
  if (info.buttonFunction.size() > 3)
    out.PutCount(info.buttonFunction.size(), 3);  // refused
  else
    out.Put(0x03);  // a shorter function is padded: three octets always follow
  // A function of the single octet 2A thus gives EC 03 2A 00 00 00 00 00.
  for (std::size_t i = 0; i < 3; ++i) {
    out.Put(i < info.buttonFunction.size() ? info.buttonFunction[i] : 0x00);
  }
  for (int i = 0; i < 3; ++i) out.Put(0x00);
}

// As in PackButtonInformation, received takes precedence over the other fields. Without it, a
// count of 1 is followed by id1 and a count of 2 by id1 and id2, an empty one going out as 00.
void PackButtonInformationResult(OctetWriter& out, const PrivButtonInformationResult& r) {
  if (!r.received.empty()) return out.Put(r.received);
  out.Put(0xED);
  out.PutCount(r.numberOfBLFs);
  if (r.numberOfBLFs == 1 || r.numberOfBLFs == 2) out.Put(FirstOctet(r.id1));
  if (r.numberOfBLFs == 2) out.Put(FirstOctet(r.id2));
}

// Visitor that writes whichever type the variant holds. cid is needed because four object classes
// share the type Octets and differ only in their code and the closing 00; every other type belongs
// to a single class. The length octets follow two conventions: after EE, E9 and AF they count the
// whole element, after 09, E0 and E1 only the octets that follow, so a length must not be carried
// over from one overload to another.
struct ObjectPacker {
  OctetWriter& out;
  std::uint32_t cid;

  // std::visit requires a call for each alternative. Pack does not get here with an empty object,
  // since Matches accepts none.
  void operator()(std::monostate) const {}
  void operator()(const Octets& value) const {
    switch (cid) {
      case E::PrivAgentIDCid:
        return PackOctetString(out, 0x00, value, true);
      case E::PrivDeviceIDCid:
        return PackOctetString(out, 0xD3, value, false);
      case E::PrivNewMasterDeviceIDCid:
        return PackOctetString(out, 0xDC, value, true);
      case E::PrivPartnerDeviceIDCid:
        return PackOctetString(out, 0xDD, value, false);
      default:
        return;
    }
  }
  void operator()(const PrivHCSD& v) const {
    out.Put(0x09);
    out.Put(0x01);
    out.Put(static_cast<std::uint8_t>(v.DisMod));
  }
  void operator()(std::int32_t queueLength) const {
    out.Put(0xEE);
    out.Put(0x04);
    out.Put(static_cast<std::uint8_t>(queueLength));
    out.Put(0x00);
  }
  void operator()(const PrivTDS& v) const {
    out.Put(0xE0);
    out.Put(0x03);
    out.Put(static_cast<std::uint8_t>(v.TDSCse));
    out.Put(static_cast<std::uint8_t>(v.InputCtrl));
    out.Put(static_cast<std::uint8_t>(v.ApplSubId));
  }
  void operator()(const PrivPartnerConnection& v) const { PackPartnerConnection(out, v); }
  void operator()(const PrivDeviceIndication& v) const { Flags(0xE8, v); }
  void operator()(const ExtendedRequest& v) const { Flags(0xC9, v); }
  void operator()(const PrivSDConnectionID& v) const {
    out.Put(0xE9);
    out.Put(0x06);
    // CallID is used only at exactly 2 octets; any other size goes out as 00 00, which keeps the
    // element at 6 octets.
    const bool two = v.CallID.size() == 2;
    out.Put(two ? v.CallID[0] : 0x00);
    out.Put(two ? v.CallID[1] : 0x00);
    out.Put(static_cast<std::uint8_t>(v.Route));
    out.Put(0x00);
  }
  void operator()(const PrivTracerAction& v) const {
    out.Put(0xAF);
    out.Put(0x04);
    out.Put(0xF0);
    out.Put(static_cast<std::uint8_t>(v.value));
  }
  void operator()(const PrivTracerStatusInfo& v) const { PackTracerStatus(out, v); }
  void operator()(const PrivButtonInformation& v) const { PackButtonInformation(out, v); }
  void operator()(const PrivButtonInformationResult& v) const {
    PackButtonInformationResult(out, v);
  }
  void operator()(const PrivButtonPressEventInfo& v) const {
    out.Put(0xEB);
    out.Put(0x02);
    out.Put(v.buttonModeService ? 0x01 : 0x00);
    out.Put(0xFF);
    out.Put(v.trailing);
  }
  void operator()(const CPrivCallLinkage& v) const { PackCallLinkage(out, v); }
  void operator()(const CPrivTrunkInterface& v) const {
    out.Put(0xE6);
    out.Put(FirstOctet(v.length));
    out.Put(FirstOctet(v.trunkInfo));
    out.PutCount(v.trunkID.size());
    out.Put(v.trunkID);
    out.Put(v.trailing);
  }
  void operator()(const CPrivInvolvedGroup& v) const {
    out.Put(0xE5);
    out.PutCount(v.group.size());
    out.Put(v.group);
    out.Put(v.trailing);
  }
  void operator()(const PrivCdrExtensions& v) const { PackCdrExtensions(out, v); }
  void operator()(const CPrivParkPosition& v) const {
    out.Put(0x05);
    out.Put(FirstOctet(v.length));
    out.Put(FirstOctet(v.position));
    out.Put(v.trailing);
  }
  void operator()(const CPrivRoutingOptions& v) const {
    out.Put(0xE1);
    out.Put(0x02);
    out.Put(static_cast<std::uint8_t>(v.RoutingMode));
    out.Put(static_cast<std::uint8_t>(v.Cycle));
  }

  // Both flag types pass as a FlagOctet and differ only in code; the 01 counts the single flags
  // octet.
  void Flags(std::uint8_t code, const FlagOctet& v) const {
    out.Put(code);
    out.Put(0x01);
    out.Put(v.flags);
  }
};

// The kind that each object class may stand for; a mismatch writes nothing.
bool Matches(std::uint32_t cid, const E::Object& object) {
  // ObjectPacker picks its overload from the type held and, apart from Octets, does not look at
  // cid. This check is therefore what keeps a choiceId from going out with the octets of another
  // class. A new class needs a case here too, or Pack writes nothing for it.
  switch (cid) {
    case E::PrivAgentIDCid:
    case E::PrivDeviceIDCid:
    case E::PrivNewMasterDeviceIDCid:
    case E::PrivPartnerDeviceIDCid:
      return std::holds_alternative<Octets>(object);
    case E::PrivHCSDCid:
      return std::holds_alternative<PrivHCSD>(object);
    case E::PrivCallQLenCid:
      return std::holds_alternative<std::int32_t>(object);
    case E::PrivTDSCid:
      return std::holds_alternative<PrivTDS>(object);
    case E::PrivPartnerConnectionCid:
      return std::holds_alternative<PrivPartnerConnection>(object);
    case E::PrivDeviceIndicationCid:
      return std::holds_alternative<PrivDeviceIndication>(object);
    case E::PrivSDConnectionIDCid:
      return std::holds_alternative<PrivSDConnectionID>(object);
    case E::PrivTracerActionCid:
      return std::holds_alternative<PrivTracerAction>(object);
    case E::PrivTracerStatusInfoCid:
      return std::holds_alternative<PrivTracerStatusInfo>(object);
    case E::PrivButtonInformationCid:
      return std::holds_alternative<PrivButtonInformation>(object);
    case E::PrivButtonInformationResultCid:
      return std::holds_alternative<PrivButtonInformationResult>(object);
    case E::PrivButtonPressEventInfoCid:
      return std::holds_alternative<PrivButtonPressEventInfo>(object);
    case E::PrivCallLinkageCid:
      return std::holds_alternative<CPrivCallLinkage>(object);
    case E::PrivTrunkInterfaceCid:
      return std::holds_alternative<CPrivTrunkInterface>(object);
    case E::PrivInvolvedGroupCid:
      return std::holds_alternative<CPrivInvolvedGroup>(object);
    case E::PrivCdrExtensionsCid:
      return std::holds_alternative<PrivCdrExtensions>(object);
    case E::PrivExtendedRequestCid:
      return std::holds_alternative<ExtendedRequest>(object);
    case E::PrivParkPositionCid:
      return std::holds_alternative<CPrivParkPosition>(object);
    case E::PrivRoutingOptionsCid:
      return std::holds_alternative<CPrivRoutingOptions>(object);
    default:
      return false;
  }
}

}  // namespace

// Returns the number of octets written, or 0 without touching out when choiceId and object
// disagree.
std::size_t OfficePrivateDataElement::Pack(OctetWriter& out) const {
  if (!Matches(choiceId, object)) return 0;
  const std::size_t start = out.Position();
  std::visit(ObjectPacker{out, choiceId}, object);
  return out.Position() - start;
}

}  // namespace korvane::privdata
