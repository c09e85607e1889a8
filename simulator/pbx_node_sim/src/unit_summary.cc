// One line for a unit, in the names the codec prints: the operation from the operation
// table, an event by the alternative its report carries, an association unit by its own.
#include <sstream>
#include <string>
#include <string_view>

#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/units.h"

namespace korvane::pbx_node_sim {
namespace {

using namespace CSTA3V6;

// The first line the codec prints for a value, without its indent.
std::string PrintedLine(const asn1::AsnType& value) {
  std::ostringstream text;
  codec::PrintMessage(value, text);
  std::string line;
  std::getline(std::istringstream(text.str()) >> std::ws, line);
  return line.substr(0, line.find_last_not_of(" ,") + 1);
}

// The first word of it: the chosen alternatives of a CHOICE, dotted ("aCSE.aarq",
// "callControlEvents.delivered").
std::string PrintedPath(const asn1::AsnType& value) {
  const std::string line = PrintedLine(value);
  return line.substr(0, line.find(' '));
}

// The last alternative of a printed path: "delivered" of "callControlEvents.delivered".
std::string LastName(const std::string& path) { return path.substr(path.rfind('.') + 1); }

std::string OperationName(std::int32_t operation) {
  const char* name = Operation_Value::NameOf(operation);
  return name != nullptr ? name : "operation " + std::to_string(operation);
}

std::string HexOf(const asn1::AsnOcts& octets) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < octets.Length(); ++i) {
    text += kDigits[octets.Octets()[i] >> 4];
    text += kDigits[octets.Octets()[i] & 0x0F];
  }
  return text;
}

std::string InvokeSummary(const ROIVapdu& invoke) {
  const auto* report = dynamic_cast<const CSTAEventReportArgument*>(invoke.argument);
  if (invoke.operation_value == kCSTAEventReport && report != nullptr &&
      report->eventSpecificInfo != nullptr) {
    return LastName(PrintedPath(*report->eventSpecificInfo)) + "Event xref " +
           HexOf(report->crossRefIdentifier);
  }
  return OperationName(invoke.operation_value) + " invoke " +
         std::to_string(static_cast<std::int32_t>(invoke.invokeID));
}

std::string RoseSummary(const ROSEapdus& rose) {
  switch (rose.choiceId) {
    case ROSEapdus::roiv_apduCid:
      if (rose.roiv_apdu != nullptr) return InvokeSummary(*rose.roiv_apdu);
      break;
    case ROSEapdus::rors_apduCid:
      if (rose.rors_apdu != nullptr) {
        const std::string id = std::to_string(static_cast<std::int32_t>(rose.rors_apdu->invokeID));
        if (rose.rors_apdu->rORSapduSeq == nullptr) return "result " + id;
        return OperationName(rose.rors_apdu->rORSapduSeq->operation_value) + " result " + id;
      }
      break;
    case ROSEapdus::roer_apduCid:
      if (rose.roer_apdu != nullptr) {
        const std::string id = std::to_string(static_cast<std::int32_t>(rose.roer_apdu->invokeID));
        const UniversalFailure* failure = rose.roer_apdu->parameter;
        return "error " + id + (failure != nullptr ? " " + PrintedLine(*failure) : "");
      }
      break;
    case ROSEapdus::rorj_apduCid:
      if (rose.rorj_apdu != nullptr && rose.rorj_apdu->problem != nullptr) {
        const RORJapduChoice* id = rose.rorj_apdu->invokeID;
        const bool numbered =
            id != nullptr && id->choiceId == RORJapduChoice::asnIntCid && id->asnInt != nullptr;
        // The problem's alternatives have no names: it prints as "= 1 (mistypedAPDU)".
        const std::string problem = PrintedLine(*rose.rorj_apdu->problem);
        return "reject " +
               (numbered ? std::to_string(static_cast<std::int32_t>(*id->asnInt)) + " " : "") +
               "problem " + problem.substr(problem.rfind("= ", 0) == 0 ? 2 : 0);
      }
      break;
  }
  return PrintedPath(rose);
}

}  // namespace

std::string UnitSummary(const CSTAMsg& unit) {
  if (unit.choiceId == CSTAMsg::rOSECid && unit.rOSE != nullptr) return RoseSummary(*unit.rOSE);
  return LastName(PrintedPath(unit));
}

}  // namespace korvane::pbx_node_sim
