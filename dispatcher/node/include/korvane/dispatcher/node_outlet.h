// INodeOutlet: what the parts of a node object (its shared monitors, client registrations
// and link supervision) ask of the node they belong to: sends to the node and to its
// clients, the node's invoke ids, the pending records of forwarded requests, and the few
// link steps supervision drives. The node object implements it; a part's tests record it.
//
// Thread rules: the node's loop thread only.
#pragma once

#include <cstdint>

#include "korvane/dispatcher/node_request_queue.h"

namespace CSTA3V6 {
class CSTAMsg;
}  // namespace CSTA3V6

namespace korvane::dispatcher {

class INodeOutlet {
 public:
  // Encodes and sends to the node at once (the dispatcher's own units); true also when the
  // link is down (nothing is sent then). False when the message does not encode.
  virtual bool SendToNode(const CSTA3V6::CSTAMsg& message) = 0;
  // A unit the client's request caused goes to the node on the client's turn
  // (CNodeRequestQueue): true while it waits in the dispatcher, false once it is handed to
  // the link (or not sent: the link is down, or it does not encode).
  virtual bool QueueToNode(const CSTA3V6::CSTAMsg& message, std::int32_t connection,
                           NodeUnitKind kind) = 0;
  // The connection's unit of that kind and node invoke id, still waiting, leaves unsent;
  // false when none waits.
  virtual bool TakeBack(std::int32_t connection, std::int32_t nodeInvokeId, NodeUnitKind kind) = 0;
  // False when the client has the most units on their way to the node, waiting or pending:
  // it got resource busy under its invoke id, and nothing of its request may go.
  virtual bool AdmitRequest(std::int32_t connection, std::int32_t clientInvokeId) = 0;
  // The connection with that number gets the message; false when there is none.
  virtual bool SendToClient(std::int32_t connection, const CSTA3V6::CSTAMsg& message) = 0;
  // The client's invoke goes to the node under the node's next invoke id and waits for its
  // answer; false when the client has the most requests pending (it got resource busy).
  virtual bool ForwardToNode(CSTA3V6::CSTAMsg& message, std::int32_t connection) = 0;
  // The node's answer to `nodeInvokeId` goes back to the connection under `clientInvokeId`.
  virtual void AwaitAnswer(std::int32_t clientInvokeId, std::int32_t nodeInvokeId,
                           std::int32_t connection) = 0;
  // The answer to `nodeInvokeId` is no longer awaited; false when no record waited for it.
  virtual bool ForgetAnswer(std::int32_t nodeInvokeId, std::int32_t connection) = 0;
  // 1 to 32767, then 1 again.
  virtual std::int32_t GetNextInvokeId() = 0;

  // ---- the link, for its supervision
  // Hands the abort with that source to the link, which reports its write back
  // (CLinkSupervision::OnAbortWritten), perhaps inside this call; false when not handed.
  virtual bool HandAbort(int source) = 0;
  // The link closes as a heartbeat time-out closes it; its disconnect handling runs at once.
  virtual void CloseLinkAsTimeout() = 0;
  // The node's heartbeat went unanswered: logged, and the link-lost handling runs.
  virtual void OnHeartbeatTimeout() = 0;

 protected:
  ~INodeOutlet() = default;
};

}  // namespace korvane::dispatcher
