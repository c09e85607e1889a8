// Why the set-up of a switch's link failed, in words for the event-log record of the failed
// link: what the connector and the association learnt during an attempt (the transport's
// cause, the node's refusal), else that the node did not answer in time.
//
// Thread rules: any thread (a leaf lock of its own).
#pragma once

#include <mutex>
#include <string>

#include "korvane/platform/hresult.h"

namespace korvane::provider {

class LinkFailure {
 public:
  // A new attempt: what is known stays until the attempt learns a cause of its own.
  void AttemptStarted();
  void Learnt(std::string cause);
  // The wait for the link ended without it: a cause only when the attempt learnt none.
  void NoAnswerWithin(unsigned long seconds);
  // The transport ended with the link object's cause.
  void Disconnected(platform::HRESULT cause);
  // The last cause, "" when none is known.
  std::string Cause() const;
  // Whether the failing series still owes its record; true once, until the link is up.
  bool TakeReport();
  // The link is up: a new series starts with the next failure.
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::string cause_;
  bool learntInAttempt_ = false;
  bool reported_ = false;
};

// The words for a cause of the link object's Disconnect event (a Winsock number or one of
// the link server's own codes).
std::string DisconnectCauseText(platform::HRESULT cause);
// A cause with which a transport fails to open (refused, unanswered, unreachable).
bool IsConnectFailure(platform::HRESULT cause);

}  // namespace korvane::provider
