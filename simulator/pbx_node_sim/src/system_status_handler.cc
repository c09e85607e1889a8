/*
 * Claims systemStatus invokes and results and returns false for other units, so the caller can
 * offer them elsewhere. An invoke is answered at once, on the same link and under its own invoke
 * id.
 */
#include "system_status_handler.h"

#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/pbx_link.h"
#include "korvane/pbx_node_sim/units.h"

namespace korvane::pbx_node_sim {

using namespace CSTA3V6;

bool SystemStatusHandler::OnUnit(PbxLink& link, const codec::CSTAMsg& unit) {
  if (unit.choiceId != CSTAMsg::rOSECid || unit.rOSE == nullptr) return false;
  const ROSEapdus& rose = *unit.rOSE;
  if (rose.choiceId == ROSEapdus::roiv_apduCid && rose.roiv_apdu != nullptr &&
      rose.roiv_apdu->operation_value == CSTA3V6::kSystemStatus) {
    std::int32_t id = rose.roiv_apdu->invokeID;
    link.Send(link.behaviour().heartbeatError ? MakeGenericError(id) : MakeSystemStatusResult(id));
    return true;
  }
  // The operation stands in a result's optional sequence, so a result without one is not claimed.
  return rose.choiceId == ROSEapdus::rors_apduCid && rose.rors_apdu != nullptr &&
         rose.rors_apdu->rORSapduSeq != nullptr &&
         rose.rors_apdu->rORSapduSeq->operation_value == CSTA3V6::kSystemStatus;
}

}  // namespace korvane::pbx_node_sim
