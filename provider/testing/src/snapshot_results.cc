/*
 * Builds the result of a snapshot-device request from a plain list of calls. Each call becomes one
 * entry with its connection and local state, in the order given, and ResultOf wraps the whole
 * under the invoke id of the request being answered.
 */
#include "korvane/provider_testing/snapshot_results.h"

#include "korvane/csta/dialing_number.h"
#include "korvane/gen/operations.h"
#include "korvane/pbx_node_sim/units.h"
#include "korvane/provider_testing/pbx_script.h"

namespace korvane::testing {

using namespace CSTA3V6;

namespace {

ConnectionID* ConnectionOf(const SnapshotCall& call) {
  auto* connection = new ConnectionID;
  connection->choiceId = ConnectionID::bothCid;
  connection->both = new ConnectionIDSeq;
  connection->both->callID = asn1::AsnOcts(call.callId.data(), call.callId.size());
  connection->both->deviceID = new LocalDeviceID;
  connection->both->deviceID->choiceId = LocalDeviceID::staticIDCid;
  connection->both->deviceID->staticID = csta::NewDialingNumber(call.device);
  return connection;
}

// The sign of simple picks the form: 0 or more gives a simple state with that value, while a
// negative one such as -1 gives a compound list whose single entry is call.compound.
CallState* StateOf(const SnapshotCall& call) {
  auto* state = new CallState;
  if (call.simple >= 0) {
    state->choiceId = CallState::simpleCallStateCid;
    state->simpleCallState = new SimpleCallState(call.simple);
  } else {
    state->choiceId = CallState::compoundCallStateCid;
    state->compoundCallState = new asn1::AsnList<LocalConnectionState>;
    *state->compoundCallState->Append() = call.compound;
  }
  return state;
}

}  // namespace

// The extensions pointer is stored as passed, without a copy. With no calls the result still
// selects snapshotData, holding an empty list.
codec::CSTAMsg SnapshotDeviceResultOf(std::int32_t invokeId, const std::vector<SnapshotCall>& calls,
                                      CSTACommonArguments* extensions) {
  auto* result = new SnapshotDeviceResult;
  result->crossRefIDorSnapshotData = new SnapshotDeviceResultChoice;
  result->crossRefIDorSnapshotData->choiceId = SnapshotDeviceResultChoice::snapshotDataCid;
  auto* list = result->crossRefIDorSnapshotData->snapshotData =
      new asn1::AsnList<SnapshotDeviceResponseInfo>;
  for (const SnapshotCall& call : calls) {
    SnapshotDeviceResponseInfo* info = list->Append();
    info->connectionIdentifier = ConnectionOf(call);
    info->localCallState = StateOf(call);
  }
  result->extensions = extensions;
  return ResultOf(invokeId, CSTA3V6::kSnapshotDevice, result);
}

}  // namespace korvane::testing
