// CLinkSupervision: a node object's watch over its CSTA link. The heartbeat: once the
// node's first systemStatus starts it, a systemStatus goes to the node when the heartbeat
// period passed without one, and when its answer stays out for the heartbeat time-out
// too (period + time-out after the last life sign) the link is declared dead. Every unit
// from the node is a life sign. The abort and
// the bounded close: the abort to the node is handed to the link, which would drop it
// from its queue if the link closed at once, so the close waits until it is written, at
// most kAbortDrainLimitMs.
//
// Sends and the link's close go through the node (INodeOutlet). Ticks count the node's
// per-second steps; the abort's wait runs on the platform clock.
//
// Thread rules: the node's loop thread only.
#pragma once

#include <cstdint>

#include "korvane/dispatcher/node_outlet.h"
#include "korvane/platform/event_loop.h"

namespace korvane::dispatcher {

class CLinkSupervision {
 public:
  // How long a close waits for the abort to the node to be written.
  static constexpr std::uint32_t kAbortDrainLimitMs = 1000;

  // `loop` is the node's loop, run by StopNode's wait for the abort.
  CLinkSupervision(INodeOutlet& node, platform::EventLoop& loop) : node_(node), loop_(loop) {}
  CLinkSupervision(const CLinkSupervision&) = delete;
  CLinkSupervision& operator=(const CLinkSupervision&) = delete;

  void SetHeartbeatPeriod(std::uint8_t seconds) { period_ = seconds; }
  void SetHeartbeatTimeout(std::uint8_t seconds) { timeout_ = seconds; }

  // ---- the heartbeat
  // Supervision ends until the next heartbeat answer (a node start, a lost link).
  void Stop() { counter_ = 0; }
  // A unit from the node: a running supervision counts from the start again.
  void OnLifeSign() {
    if (counter_ != 0) counter_ = 1;
  }
  // The node's own heartbeat escape: counting starts again (and supervision with it).
  void OnNodeHeartbeat() { counter_ = 1; }
  // The node's systemStatus, or the answer to ours: nothing outstanding, counting again.
  void OnHeartbeatAnswer() {
    outstanding_ = false;
    counter_ = 1;
  }
  // The invoke id of the last heartbeat sent.
  bool IsHeartbeat(std::int32_t invokeId) const { return invokeId == heartbeatInvokeId_; }
  // The per-second step: the heartbeat when due; a time-out when its answer is overdue.
  void Supervise();
  // One systemStatus heartbeat to the node.
  void SendHeartbeat();

  // ---- the abort
  // The abort goes to the node and the link closes (as a time-out closes it) once the
  // abort is written, or at the per-second step a second later.
  void AbortAndCloseLink();
  // The link wrote the abort: a close that waited for it goes ahead.
  void OnAbortWritten();
  // The per-second step: a close that waited its limit goes ahead.
  void CloseOverdueAbort();
  // Stop: the abort to the node, and the loop run until it is written, at most
  // kAbortDrainLimitMs (not inside one of the loop's handlers).
  void AbortBeforeRelease();

  std::int32_t HeartbeatCounter() const { return counter_; }
  bool IsHeartbeatOutstanding() const { return outstanding_; }

 private:
  void CloseAfterAbort();

  INodeOutlet& node_;
  platform::EventLoop& loop_;
  std::uint8_t period_ = 0;
  std::uint8_t timeout_ = 0;
  // Per-second steps since the last life sign, from 1; 0 while not supervised.
  std::int32_t counter_ = 0;
  bool outstanding_ = false;
  std::int32_t heartbeatInvokeId_ = 0;
  // The abort to the node is on its way: written (OnAbortWritten) or given up at the limit.
  bool abortUnderway_ = false;
  bool closeAfterAbort_ = false;
  std::uint32_t abortSentAt_ = 0;  // tick count
};

}  // namespace korvane::dispatcher
