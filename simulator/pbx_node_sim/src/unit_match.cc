/*
 * Builds predicates that pick out one kind of received unit. Each factory returns a lambda that
 * captures its argument by value, so the predicate may outlive the call that made it. A null unit
 * pointer means that decoding failed: Undecodable matches exactly that, and the specific matchers
 * answer false.
 */
#include "korvane/pbx_node_sim/unit_match.h"

#include "korvane/codec.h"

namespace korvane::pbx_node_sim {

using namespace CSTA3V6;

namespace {

// Returns null unless the unit is a ROSE unit of the wanted alternative. The pointer belongs to
// received and must not be kept beyond it.
const ROSEapdus* RoseOf(const ReceivedUnit& received, ROSEapdus::ChoiceIdEnum which) {
  const CSTAMsg* unit = received.unit.get();
  if (unit == nullptr || unit->choiceId != CSTAMsg::rOSECid || unit->rOSE == nullptr) {
    return nullptr;
  }
  return unit->rOSE->choiceId == which ? unit->rOSE : nullptr;
}

}  // namespace

UnitMatch AnyUnit() {
  return [](const ReceivedUnit&) { return true; };
}

UnitMatch Undecodable() {
  return [](const ReceivedUnit& received) { return received.unit == nullptr; };
}

UnitMatch Acse(AcseKind kind) {
  return [kind](const ReceivedUnit& received) {
    const CSTAMsg* unit = received.unit.get();
    return unit != nullptr && unit->choiceId == CSTAMsg::aCSECid && unit->aCSE != nullptr &&
           static_cast<int>(unit->aCSE->choiceId) == static_cast<int>(kind);
  };
}

UnitMatch Invoke(int operation) {
  return [operation](const ReceivedUnit& received) {
    const ROSEapdus* rose = RoseOf(received, ROSEapdus::roiv_apduCid);
    return rose != nullptr && rose->roiv_apdu->operation_value == operation;
  };
}

UnitMatch Result(int operation) {
  return [operation](const ReceivedUnit& received) {
    const ROSEapdus* rose = RoseOf(received, ROSEapdus::rors_apduCid);
    // A result without the optional sequence names no operation and so matches none.
    return rose != nullptr && rose->rors_apdu->rORSapduSeq != nullptr &&
           rose->rors_apdu->rORSapduSeq->operation_value == operation;
  };
}

UnitMatch ErrorFor(std::int32_t invokeId) {
  return [invokeId](const ReceivedUnit& received) {
    const ROSEapdus* rose = RoseOf(received, ROSEapdus::roer_apduCid);
    return rose != nullptr && rose->roer_apdu->invokeID == invokeId;
  };
}

UnitMatch RejectFor(std::int32_t invokeId) {
  return [invokeId](const ReceivedUnit& received) {
    const ROSEapdus* rose = RoseOf(received, ROSEapdus::rorj_apduCid);
    if (rose == nullptr) return false;
    // A reject's invoke id is itself a choice; one that carries no integer matches no invokeId.
    const RORJapduChoice* id = rose->rorj_apdu->invokeID;
    return id != nullptr && id->choiceId == RORJapduChoice::asnIntCid && id->asnInt != nullptr &&
           *id->asnInt == invokeId;
  };
}

}  // namespace korvane::pbx_node_sim
