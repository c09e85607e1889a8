// Trace text of the vendor elements.
#include "korvane/privdata/office_private_data_element.h"
#include "print_util.h"

namespace korvane::privdata {
namespace {

using asn1::obgstream;
using E = OfficePrivateDataElement;
namespace pr = print;

// Numbers without a name give nullptr, as in the three functions that follow; RoutingModeName
// differs and returns a text for every number.
const char* DisModName(std::uint32_t v) {
  switch (v) {
    case 0:
      return " (DisplayText)";
    case 1:
      return " (Display Text With Attention Ring)";
    case 2:
      return " (Cancel Text)";
    default:
      return nullptr;
  }
}

const char* TdsCauseName(std::uint32_t v) {
  switch (v) {
    case 109:
      return " (Not Enough Digits)";
    case 116:
      return " (Destination Blocked)";
    case 119:
      return " (Number Unobtainable)";
    case 120:
      return " (Wrong Class Of Service)";
    case 135:
      return " (Not Possible)";
    case 244:
      return " (Try Again, No Ressources)";
    case 245:
      return " (Next Parameter)";
    case 246:
      return " (Last Parameter)";
    case 255:
      return " (Not provided)";
    default:
      return nullptr;
  }
}

const char* InputCtrlName(std::uint32_t v) {
  switch (v) {
    case 1:
      return " (Accept And Echo Input)";
    case 2:
      return " (Input Is Ignored)";
    case 3:
      return " (Accept Input And Echo Asterisks)";
    case 255:
      return " (Not provided)";
    default:
      return nullptr;
  }
}

const char* TracerActionName(std::uint32_t v) {
  switch (v) {
    case 162:
      return " (Tracer Start)";
    case 163:
      return " (Tracer Stop)";
    case 164:
      return " (Get Status Info)";
    case 165:
      return " (Reset Status Info)";
    default:
      return nullptr;
  }
}

const char* RoutingModeName(std::uint32_t v) {
  switch (v) {
    case 0:
      return " (allow ServerRouting)";
    case 1:
      return " (prevent ServerRouting)";
    case 2:
      return " (allow ServerRouting if service fails)";
    case 3:
      return " (prevent ServerRouting if service applies)";
    // Any number above 3 gives this text instead of nullptr, so the trace of a routing mode
    // carries a name in every case.
    default:
      return " (Not provided)";
  }
}

// The BIT STRING print of an 8-bit flag class with its one named bit 0.
void PrintFlags(obgstream& os, const FlagOctet& v, const char* bit0Name) {
  // The bits are printed first, and the braces follow only when the flags are not empty. Only bit
  // 0 has a name, so if it is clear while another bit is set, the braces hold no name.
  pr::Bits(os, v.flags, 8);
  if (v.IsEmpty()) return;
  os << asn1::EndLine << asn1::Indent << "{ " << os.TrueBitsComment() << asn1::EndLine
     << asn1::IncIndent;
  if (v.GetBit(0)) os << asn1::Indent << os.TbitOpen() << bit0Name << os.TbitClose();
  os << asn1::DecIndent << asn1::EndLine << asn1::Indent << "}";
}

// Visitor that prints whichever type the variant holds. For the classes listed in Label, Print has
// already written the name and the overload adds only the value; the others bring their own title
// or text. Each alternative needs an overload, or std::visit does not compile, so a new object
// type must be added here as well as in ObjectPacker.
struct ObjectPrinter {
  obgstream& os;

  void operator()(std::monostate) const {}
  void operator()(const Octets& v) const { pr::OctetString(os, v); }
  void operator()(std::int32_t v) const { pr::Integer(os, v); }
  void operator()(const PrivHCSD& v) const {
    os << "DisMod = " << v.DisMod;
    pr::Name(os, DisModName(v.DisMod));
  }
  void operator()(const PrivTDS& v) const {
    pr::Block block(os, "-- TDS --");
    block.Member() << "TDSCse = " << v.TDSCse;
    pr::Name(os, TdsCauseName(v.TDSCse));
    block.Member() << "InputCtrl = " << v.InputCtrl;
    pr::Name(os, InputCtrlName(v.InputCtrl));
    block.Member() << "ApplSubId";
    pr::Integer(os, v.ApplSubId);
  }
  void operator()(const PrivPartnerConnection& v) const {
    pr::Block block(os, "-- Partner Connection --");
    if (v.callID) {
      block.Member() << "CallID";
      pr::OctetString(os, *v.callID);
    }
    if (v.deviceID) {
      block.Member() << "DeviceID";
      pr::OctetString(os, *v.deviceID);
    }
  }
  void operator()(const PrivDeviceIndication& v) const { PrintFlags(os, v, "User generated"); }
  void operator()(const ExtendedRequest& v) const { PrintFlags(os, v, "ExtendedButtonInfoFlag"); }
  void operator()(const PrivSDConnectionID& v) const {
    pr::Block block(os, "-- Connection Route --");
    block.Member() << "CallID";
    pr::OctetString(os, v.CallID);
    block.Member() << "Route";
    pr::Integer(os, v.Route);
    // A route that is neither incoming nor outgoing passes nullptr, after its number has been
    // printed above.
    pr::Name(os, v.Route == PrivSDConnectionID::incoming   ? " (incoming)"
                 : v.Route == PrivSDConnectionID::outgoing ? " (outgoing)"
                                                           : nullptr);
  }
  void operator()(const PrivTracerAction& v) const {
    pr::Integer(os, v.value);
    pr::Name(os, TracerActionName(v.value));
  }
  void operator()(const PrivTracerStatusInfo& v) const {
    pr::Block block(os, "-- Tracer Status Info --");
    // Labels and values are paired in the order in which PackTracerStatus writes the values, and
    // one loop prints them all, so a further value needs only another line here.
    const std::pair<const char*, std::uint32_t> lines[] = {
        {"Max Queued Messages", v.maxQueuedMessages},
        {"Present Queued Messages", v.presentQueuedMessages},
        {"Max Used CTI Tasks", v.maxUsedCtiTasks},
        {"Present Used CTI Tasks", v.presentUsedCtiTasks},
        {"Max Send Bytes", v.maxSendBytes},
        {"Max Receive Bytes", v.maxReceiveBytes},
    };
    for (const auto& [label, value] : lines) {
      block.Member() << label;
      pr::Integer(os, value);
    }
  }
  void operator()(const PrivButtonInformation& v) const {
    os << "buttonFunction";
    pr::OctetString(os, v.buttonFunction);
    os << asn1::EndLine;
  }
  void operator()(const PrivButtonInformationResult& v) const {
    os << "number of BLFS ";
    pr::Integer(os, v.numberOfBLFs);
    os << asn1::EndLine;
    // The count is printed whatever it is. Identifiers follow only for 1 and 2, with a plain label
    // for a single one and numbered labels for two.
    if (v.numberOfBLFs == 1) {
      os << asn1::Indent << " id ";
      pr::OctetString(os, v.id1);
    } else if (v.numberOfBLFs == 2) {
      os << asn1::Indent << " id 1 ";
      pr::OctetString(os, v.id1);
      os << asn1::EndLine << asn1::Indent << " id 2 ";
      pr::OctetString(os, v.id2);
    }
  }
  void operator()(const PrivButtonPressEventInfo& v) const {
    os << "ButtonMode Service";
    pr::Boolean(os, v.buttonModeService);
  }
  void operator()(const CPrivCallLinkage& v) const {
    pr::Block block(os, "-- PrivCallLinkage --");
    // These lines are laid out by hand inside the block instead of through Member. TID appears
    // under the same test of aclTid.length that PackCallLinkage uses before writing it.
    os << asn1::EndLine << asn1::Indent << " GID ";
    pr::OctetString(os, v.aclGid.value);
    os << asn1::EndLine;
    if (v.aclTid.length != 0) {
      os << asn1::Indent << " TID ";
      pr::OctetString(os, v.aclTid.value);
      os << asn1::EndLine;
    }
  }
  // Only trunkID is shown; length, trunkInfo and trailing go into the packed octets but not into
  // the trace.
  void operator()(const CPrivTrunkInterface& v) const {
    os << " TrunkInterface :";
    pr::OctetString(os, v.trunkID);
  }
  void operator()(const CPrivInvolvedGroup& v) const {
    os << " Group : ";
    pr::OctetString(os, v.group);
  }
  void operator()(const PrivCdrExtensions& v) const {
    pr::Block block(os, "-- CDR Extensions --");
    if (v.ringDuration) {
      // Member is called without text to open the entry that the nested block fills. ring lives
      // only to the end of this if, so it is destroyed before block starts its next member.
      block.Member();
      pr::Block ring(os, "-- Ring Duration --");
      ring.Member() << "min";
      pr::OctetString(os, v.ringDuration->min);
      ring.Member() << "sec";
      pr::OctetString(os, v.ringDuration->sec);
    }
    if (v.MSN) {
      block.Member() << "MSN";
      pr::OctetString(os, *v.MSN);
    }
    if (v.ProviderCBC) {
      block.Member() << "ProviderCBC";
      pr::OctetString(os, *v.ProviderCBC);
    }
  }
  void operator()(const CPrivParkPosition& v) const {
    os << " ParkPosition :";
    pr::OctetString(os, v.position);
  }
  void operator()(const CPrivRoutingOptions& v) const {
    pr::Block block(os, "-- private Routing Options --");
    block.Member() << "RoutingMode = " << v.RoutingMode;
    pr::Name(os, RoutingModeName(v.RoutingMode));
    block.Member() << "Cycle";
    pr::Integer(os, v.Cycle);
  }
};

// Classes that get nullptr carry their own title or text in ObjectPrinter. The first four depend
// on the label most, as they all print as bare octet strings and would otherwise look alike.
const char* Label(std::uint32_t cid) {
  switch (cid) {
    case E::PrivAgentIDCid:
      return "AgentID";
    case E::PrivDeviceIDCid:
      return "DeviceID";
    case E::PrivNewMasterDeviceIDCid:
      return "New Master DeviceID";
    case E::PrivPartnerDeviceIDCid:
      return "PartnerDeviceID";
    case E::PrivCallQLenCid:
      return "CallQLen";
    case E::PrivDeviceIndicationCid:
      return "DeviceIndication";
    case E::PrivTracerActionCid:
      return "Tracer Action";
    case E::PrivExtendedRequestCid:
      return "ExtendedRequest";
    default:
      return nullptr;
  }
}

}  // namespace

void OfficePrivateDataElement::Print(obgstream& os) const {
  // Nothing is printed, not even a label, for an element without an object, for choices 16 and 17,
  // and for numbers above PrivRoutingOptionsCid.
  if (!HasObject() || choiceId == 16 || choiceId == 17 || choiceId > PrivRoutingOptionsCid) return;
  if (const char* label = Label(choiceId)) os << label;
  // The label follows choiceId and the body follows the type held, so both must belong to the same
  // class for the trace to make sense.
  std::visit(ObjectPrinter{os}, object);
}

}  // namespace korvane::privdata
