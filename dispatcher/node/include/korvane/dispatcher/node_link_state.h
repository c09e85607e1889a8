// NodeLinkState: where a node's CSTA link stands beyond what its link object knows: the
// association and what its response and the node's status said, the series of link
// attempts and its countdown, and whether the node's queue statistics were reported on
// this link.
//
// A plain record; it belongs to its node's loop thread.
#pragma once

#include <cstdint>
#include <string>

namespace korvane::dispatcher {

struct NodeLinkState {
  std::string systemVersion;
  // Of the accepting association response; "default" until one came.
  std::string apsStamp = "default";
  bool associationUp = false;
  // The series of attempts: those left, whether one is under way, and the seconds until
  // the next.
  std::int32_t retriesLeft = 0;
  bool reestablishing = false;
  std::int32_t countdown = 0;
  bool tracerStatusReported = false;
};

}  // namespace korvane::dispatcher
