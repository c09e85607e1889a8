// A link class for tests of the node object, registered under CLSID_Asn1Connection in the
// test's root in place of the link server: it records the calls a node makes, answers its
// link requests as told and lets the test fire the link's events into the sink a node set.
// Its IQueueInfo reports the queue levels the test sets.
//
// The library exports KorvaneRecordingLinkState(); a test reaches the one state of the
// loaded library through it. Thread rules: the test's thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korvane/link/asn1_connection.h"

namespace korvane::testing {

struct RecordingLinkState {
  // "put_CstaPhase(3)", "ReqTcpConnection(7001,127.0.0.1)", ... in call order, over every
  // object of the class.
  std::vector<std::string> calls;
  // The octets of every ReqSend.
  std::vector<std::vector<std::uint8_t>> sent;
  // What ReqTcpConnection, ReqV24Connection and ReqS0Connection answer.
  platform::HRESULT requestResult = platform::S_OK;
  // The sink of the latest object that has one; null otherwise.
  link::IAsn1ConnectionEvent* sink = nullptr;
  int liveObjects = 0;
  // What IQueueInfo reports, and how often its high-water mark was reset.
  int queueCurrent = 0;
  int queueHighWater = 0;
  int queueResets = 0;
  // A send with a request id fires its Send event (written at once); false: never written.
  bool completeSends = true;
};

using RecordingLinkStateFunction = RecordingLinkState* (*)();
inline constexpr const char* kRecordingLinkStateSymbol = "KorvaneRecordingLinkState";

}  // namespace korvane::testing
