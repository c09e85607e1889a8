// Trace text of AMHOST messages.
#include "korvane/privdata/amhost.h"
#include "print_util.h"

namespace korvane::privdata {
namespace {

using asn1::obgstream;
namespace pr = print;

// Numbers not listed, such as 3 to 5 and 9, give nullptr. The texts for 10 and 11 end in a blank
// that becomes part of the trace.
const char* NounName(std::uint32_t v) {
  switch (v) {
    case 1:
      return " (Station)";
    case 2:
      return " (Connection Group Switch Over)";
    case 6:
      return " (Group Definition)";
    case 7:
      return " (Group Assignment)";
    case 8:
      return " (Time)";
    case 10:
      return " (ServerFlagDSS) ";
    case 11:
      return " (LedBroadcast) ";
    default:
      return nullptr;
  }
}

const char* VerbName(std::uint32_t v) {
  switch (v) {
    case 1:
      return " (Change)";
    case 2:
      return " (Display)";
    case 4:
      return " (Switch)";
    case 5:
      return " (Add)";
    case 6:
      return " (Move)";
    case 7:
      return " (Delete)";
    case 8:
      return " (Set)";
    default:
      return nullptr;
  }
}

// Numbering starts at 1, so 8 is the last entry, " (DataNak)", and 0 is ruled out before v - 1 can
// wrap.
const char* MessageTypeName(std::uint32_t v) {
  static constexpr const char* kNames[] = {" (Register)", " (RegisterAck)", " (RegisterReject)",
                                           " (Cancel)",   " (CancelAck)",   " (Data)",
                                           " (DataAck)",  " (DataNak)"};
  return v >= 1 && v <= std::size(kNames) ? kNames[v - 1] : nullptr;
}

// AMHOST_Element::Print uses these texts for elements with code 0xAD, whose value is the cause
// number.
const char* CauseName(std::uint32_t v) {
  switch (v) {
    case 1:
      return " (No AMHOST Header)";
    case 2:
      return " (WrongNounNumber)";
    case 4:
      return " (Wrong Verb Number)";
    case 5:
      return " (Wrong Parameter)";
    case 6:
      return " (Missing Parameter)";
    case 12:
      return " (No Contents)";
    case 13:
      return " (Undefined Error)";
    case 20:
      return " (Element Out Of Range)";
    case 48:
      return " (No Station)";
    case 49:
      return " (Station Does Not Exist)";
    case 60:
      return " (Group Does Not Exist)";
    case 62:
      return " (Overflow Destination Does Not Exist)";
    case 66:
      return " (Night Destination Does NotExist)";
    case 68:
      return " (Member Does Not Exist)";
    case 71:
      return " (Not Member Of Group)";
    case 73:
      return " (RCDA Does Not Exist)";
    case 82:
      return " (Member Already In An ACD Group)";
    case 84:
      return " (Call Number Does Not Exist)";
    default:
      return nullptr;
  }
}

// Prints the two bit fields of an element with code 0xE7. Mask tells which bits of Bitfield count,
// so CallReject is shown as 0 or 1 only if its Mask bit is set. If Mask has only other bits, the
// inner braces stay empty; if it has none, they are left out.
void PrintFeatures2(obgstream& os, const AMHOST_Element& e) {
  os << asn1::EndLine << asn1::Indent << "{ " << asn1::IncIndent;
  os << asn1::EndLine << asn1::Indent << "Bitfield";
  pr::Bits(os, e.Bitfield.bits, AMHOST_Bitfield::kBits);
  os << "," << asn1::EndLine << asn1::Indent << "Mask";
  pr::Bits(os, e.Mask.bits, AMHOST_Bitfield::kBits);
  if (!e.Mask.IsEmpty()) {
    os << asn1::EndLine << asn1::Indent << "{" << asn1::IncIndent;
    if (e.Mask.GetBit(AMHOST_Element::CallRejectBit)) {
      os << asn1::EndLine << asn1::Indent
         << "CallReject = " << (e.Bitfield.GetBit(AMHOST_Element::CallRejectBit) ? 1 : 0);
    }
    os << asn1::DecIndent << asn1::EndLine << asn1::Indent << "}";
  }
  os << asn1::DecIndent << asn1::EndLine << asn1::Indent << "} ";
}

}  // namespace

void AMHOST_Element::Print(obgstream& os) const {
  const std::uint8_t k = code <= 0xFF ? AmhostElementKinds[code] : 0;
  const char* name = code <= 0xFF ? detail::KindName(detail::kAmhostKinds, code) : nullptr;
  os << (name ? name : "???");
  switch (k) {
    case 1:
    case 3:
      pr::Integer(os, value);
      break;
    case 2:
    case 4:
      pr::OctetString(os, octets);
      break;
    case 5:
      os << " = ";
      pr::ThreeOctets(os, time[0], time[1], time[2], ':');
      break;
    case 7:
      // IncIndent is sent before Indent, so the first line is already two levels deeper, and the
      // two DecIndent at the end restore the level. The trace order is device, button, mode, while
      // the octets carry button, mode, device.
      os << asn1::EndLine << asn1::IncIndent << asn1::IncIndent << asn1::Indent << "device ";
      pr::OctetString(os, device);
      os << asn1::EndLine << asn1::Indent << " button ";
      pr::OctetString(os, button);
      os << asn1::EndLine << asn1::Indent << " mode ";
      pr::OctetString(os, mode);
      os << asn1::DecIndent << asn1::DecIndent;
      break;
    case 9:
      os << asn1::EndLine << asn1::IncIndent << asn1::Indent << " DSS - Status : ";
      pr::Boolean(os, dssStatus);
      os << asn1::DecIndent;
      break;
    // Kind 6 has no case here: its two fields are printed below by PrintFeatures2, for code 0xE7.
    default:
      break;
  }
  if (code == 0xAD) pr::Name(os, CauseName(value));
  // Bit 0x10 is tested alone, so a value of 0x30 gets the text and 0x2F does not.
  if (code == 0xE6 && (value & 0x10)) os << " (Host Controlled Distribution)";
  if (code == 0xE7) PrintFeatures2(os, *this);
}

void AMHOST::Print(obgstream& os) const {
  pr::Block block(os, "-- AMHOST --");
  block.Member() << "NounNr = " << NounNr;
  pr::Name(os, NounName(NounNr));
  block.Member() << "VerbNr = " << VerbNr;
  pr::Name(os, VerbName(VerbNr));
  block.Member() << "MessageType = " << MessageType;
  pr::Name(os, MessageTypeName(MessageType));
  // Without elements the member is left out altogether.
  if (!Elements.empty()) {
    block.Member() << "Elements";
    pr::SequenceOf(os, Elements, [&](const AMHOST_Element& e) { e.Print(os); });
  }
}

}  // namespace korvane::privdata
