// Trace text of ACL frames and of the MAINT, CPSTREQ, MR and SysTRACE payloads.
#include "korvane/privdata/acl_frame.h"
#include "print_util.h"

namespace korvane::privdata {
namespace {

using asn1::obgstream;
namespace pr = print;

// A nullptr tells the caller that the number has no name. The leading blank belongs to the text,
// since ACL2::Print appends it straight after the number, as in "Application = 3 (MR)".
const char* ApplicationName(std::uint32_t v) {
  switch (v) {
    case 1:
      return " (TDS)";
    case 2:
      return " (AMHOST)";
    case 3:
      return " (MR)";
    case 6:
      return " (MAINT)";
    case 7:
      return " (CPSTREQ)";
    default:
      return nullptr;
  }
}

// ACL2::Print writes this text in place of the number, so the number itself shows only for values
// not listed here. TraceActionName names 162 to 165 with its own wording and blanks, and a change
// to one table does not reach the other.
const char* ActionName(std::uint32_t v) {
  switch (v) {
    case 162:
      return " TRACER_START ";
    case 163:
      return " TRACER_STOP ";
    case 164:
      return " QUEUE_STATUS ";
    case 165:
      return " RESET_QUEUE ";
    case 192:
      return "START";
    case 193:
      return "STOP";
    case 194:
      return "STARTACK";
    case 195:
      return "STARTNACK";
    case 196:
      return "AINFO";
    default:
      return nullptr;
  }
}

const char* MaintMessageName(std::uint32_t v) {
  switch (v) {
    case 1:
      return " (LoopBackMessage)";
    case 2:
      return " (HeartbeatMessage)";
    case 3:
      return " (SwitchHeartbeatOn)";
    case 4:
      return " (SwitchHeartbeatOff)";
    default:
      return nullptr;
  }
}

// States 0 to 11 are positions in the table, so the order of the entries is the mapping: 4 gives "
// (Ringing)". 255 lies apart and is tested after the bounds check; 12 to 254 give nullptr.
const char* CpStateName(std::uint32_t v) {
  static constexpr const char* kNames[] = {" (Idle)",
                                           " (Dialing)",
                                           " (DialingExternal)",
                                           " (RingBack)",
                                           " (Ringing)",
                                           " (TalkingInternal)",
                                           " (TalkingOutgoing)",
                                           " (TalkingIncoming)",
                                           " (Busy)",
                                           " (Held)",
                                           " (LineLockout)",
                                           " (Overriding)"};
  if (v < std::size(kNames)) return kNames[v];
  return v == 255 ? " (Unknown)" : nullptr;
}

const char* RedirectionTypeName(std::uint32_t v) {
  return v == 218 ? " (InternalDevice)" : v == 219 ? " (ExternalDevice)" : nullptr;
}

const char* RedirectionReasonName(std::uint32_t v) {
  return v == 0 ? " (ReasonUnknown)" : v == 15 ? " (CallForwardingAllCalls)" : nullptr;
}

// Numbering starts at 1, so 6 reads kNames[5], " (Data)". Without the test for v >= 1, a value of
// 0 would wrap at v - 1 and index far outside the table.
const char* MrMessageName(std::uint32_t v) {
  static constexpr const char* kNames[] = {" (Register)",           " (Register Acknowledge)",
                                           " (Register Reject)",    " (Cancel)",
                                           " (Cancel Acknowledge)", " (Data)",
                                           " (Data Acknowledge)",   " (Data Negative Acknowledge)"};
  return v >= 1 && v <= std::size(kNames) ? kNames[v - 1] : nullptr;
}

const char* MrCauseName(std::uint32_t v) {
  switch (v) {
    case 1:
      return " (Database Can Not Be Activated)";
    case 2:
      return " (MR Type Not Configured)";
    case 3:
      return " (Wrong Version)";
    default:
      return nullptr;
  }
}

const char* TraceActionName(std::uint32_t v) {
  switch (v) {
    case 162:
      return " Tracer Start";
    case 163:
      return " Tracer Stop ";
    case 164:
      return "  Queue Status Get  ";
    case 165:
      return " Queue Status ReSet  ";
    default:
      return nullptr;
  }
}

// Visitor for the payload variant of ACL2. The plain overload for std::monostate wins over the
// template, so an empty payload prints nothing; without it the template would be chosen and fail
// to compile, as std::monostate has no Print. A new payload type needs only a const Print method
// that takes the stream.
struct PayloadPrinter {
  obgstream& os;
  void operator()(std::monostate) const {}
  template <class T>
  void operator()(const T& payload) const {
    payload.Print(os);
  }
};

}  // namespace

// Action appears as a name or a number, while Application shows its number with any name after it.
// The payload follows only for the applications listed below, and which Print runs depends on the
// type the variant holds, not on Application.
void ACL2::Print(obgstream& os) const {
  pr::Block block(os, "-- ACL --");
  block.Member() << "Action = ";
  if (const char* name = ActionName(Action)) {
    os << name;
  } else {
    os << Action;
  }
  block.Member() << "Application = " << Application;
  if (const char* name = ApplicationName(Application)) os << name;
  if (Application == TDS) return;
  if (Application == AMHOSTApplication || Application == MRApplication ||
      Application == MAINTApplication || Application == CPSTREQApplication ||
      Application == SysTRACEApplication) {
    std::visit(PayloadPrinter{os}, payload);
  }
}

// MessageType and CrossRef are printed in every case. The other fields are optional and are left
// out of the trace when absent, so each is tested before it is dereferenced.
void MAINT::Print(obgstream& os) const {
  pr::Block block(os, "-- MAINT --");
  block.Member() << "MessageType";
  pr::Integer(os, MessageType);
  pr::Name(os, MaintMessageName(MessageType));
  block.Member() << "CrossRef";
  pr::Integer(os, CrossRef);
  if (Date) {
    block.Member() << "Date = ";
    pr::ThreeOctets(os, (*Date)[0], (*Date)[1], (*Date)[2], '.');
  }
  if (Time) {
    block.Member() << "Time = ";
    pr::ThreeOctets(os, (*Time)[0], (*Time)[1], (*Time)[2], ':');
  }
  if (RepetitionTime) {
    block.Member() << "RepetitionTime";
    pr::Integer(os, *RepetitionTime);
  }
  if (LoopData) {
    block.Member() << "LoopData";
    pr::OctetString(os, *LoopData);
  }
}

void CPSTREQ::Print(obgstream& os) const {
  pr::Block block(os, "-- CPSTREQ --");
  block.Member() << "Device";
  pr::OctetString(os, Device);
  if (state) {
    block.Member() << "ActFeat = " << state->ActFeat;
    // With no bit set the number stands alone. Otherwise the names of the set bits follow in
    // braces: 0x12 gives Call Forwarding Active and Unavailable Active. A value with only unlisted
    // bits, such as 0x01, gets empty braces.
    if (state->ActFeat != 0) {
      static constexpr std::pair<std::uint8_t, const char*> kBits[] = {
          {0x02, "Call Forwarding Active"},
          {0x04, "Do Not Disturb Active"},
          {0x08, "Stop Hunt Active"},
          {0x10, "Unavailable Active"}};
      os << asn1::EndLine << asn1::Indent << "{" << asn1::IncIndent;
      bool first = true;
      for (const auto& [bit, name] : kBits) {
        if (!(state->ActFeat & bit)) continue;
        if (!first) os << ",";
        first = false;
        os << asn1::EndLine << asn1::Indent << name;
      }
      os << asn1::DecIndent << asn1::EndLine << asn1::Indent << "}";
    }
    block.Member() << "CPState = " << unsigned{state->CPState};
    pr::Name(os, CpStateName(state->CPState));
    block.Member() << "Cid = " << unsigned{state->Cid};
    if (state->Cid == 255) os << " (Call Processing Not Active)";
  }
  if (forwarding) {
    block.Member() << "ForwardingDestination";
    pr::OctetString(os, forwarding->ForwardingDestination);
    block.Member() << "RedirectionType = " << unsigned{forwarding->RedirectionType};
    pr::Name(os, RedirectionTypeName(forwarding->RedirectionType));
  }
  if (RedirectionReason) {
    block.Member() << "RedirectionReason = " << unsigned{*RedirectionReason};
    pr::Name(os, RedirectionReasonName(*RedirectionReason));
  }
}

// The kind looked up from code decides which member holds the content: kinds 1 and 4 use value, 2
// uses octets, 3 uses time and 5 uses date. Any other kind adds nothing to the name.
void MR_Element::Print(obgstream& os) const {
  const char* name = detail::KindName(detail::kMrKinds, code);
  os << (name ? name : "???");
  switch (MrElementKinds[code]) {
    case 1:
    case 4:
      pr::Integer(os, value);
      break;
    case 2:
      pr::OctetString(os, octets);
      break;
    case 3:
      os << " = ";
      pr::ThreeOctets(os, time[0], time[1], time[2], ':');
      break;
    case 5:
      os << " = ";
      pr::ThreeOctets(os, date[0], date[1], date[2], '.');
      break;
    default:
      break;
  }
  if (code == 0xD0) pr::Name(os, MrCauseName(value));
}

void MR::Print(obgstream& os) const {
  pr::Block block(os, "-- MR --");
  block.Member() << "MessageType = " << MessageType;
  pr::Name(os, MrMessageName(MessageType));
  if (!Elements.empty()) {
    block.Member() << "Elements";
    pr::SequenceOf(os, Elements, [&](const MR_Element& e) { e.Print(os); });
  }
}

// This payload writes its own braces instead of using pr::Block, so IncIndent and DecIndent must
// stay paired here, or the lines that come after it shift. The title depends on action: below
// QueueStatus it is TRACER, otherwise QUEUE.
void SysTRACE::Print(obgstream& os) const {
  // A new line starts only when the stream is not already at the start of one, which avoids an
  // empty line.
  if (!os.lineStart) os << asn1::EndLine << asn1::Indent;
  os << " { " << os.RemOpen() << (action < QueueStatus ? " -- TRACER -- " : " -- QUEUE -- ")
     << os.RemClose() << asn1::IncIndent << asn1::EndLine << asn1::Indent << action;
  if (const char* name = TraceActionName(action)) os << name;
  os << asn1::DecIndent << asn1::EndLine << asn1::Indent << "}";
}

}  // namespace korvane::privdata
