// NodeSettings: what the dispatcher fills into a node object through IProtoService: the
// client port, the node's number and name, the link type and the parameters of each
// kind of link, the node's CSTA login, the periods of the link and its requests, the
// trace flag and the units one client may have on their way to the node.
//
// A plain record; it belongs to its node's loop thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvane::dispatcher {

struct NodeSettings {
  static constexpr std::size_t kDefaultMaxPendingPerClient = 300;

  std::int32_t listenPort = 0;
  std::int32_t nodeNumber = 0;
  std::string nodeName;
  // 0 ISDN S0, 1 to 8 serial, 9 TCP/IP.
  std::int32_t linkType = 0;
  // TCP/IP
  std::uint32_t nodeAddress = 0;
  std::uint32_t nodeIpPort = 0;
  // ISDN S0
  std::int32_t capiController = 0;
  std::string capiDllName;
  std::string calledNumber;
  // serial
  std::string serialPortName;
  std::int32_t baudrate = 0;
  std::int32_t v24AckTimeout = -1;
  // the node's CSTA login
  std::string cstaUser;
  std::string cstaPassword;
  std::int32_t transmissionInterval = 0;
  std::int32_t reestablishPeriod = 0;  // seconds
  std::int32_t invokeTimeoutMs = 120000;
  // Node lines and every unit to and from the node traced; each new connection's switch.
  bool traceFlag = true;
  // More are refused as resource busy; at least 1.
  std::size_t maxPendingPerClient = kDefaultMaxPendingPerClient;
};

}  // namespace korvane::dispatcher
