// The client registrations a node object keeps besides its monitors, each keyed by the
// number of the client's connection: call-detail clients, heartbeat clients,
// host-controlled bit registrations and data-path clients.
//
// Plain records; they belong to their node's loop thread.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace korvane::dispatcher {

struct CCDRClients {
  std::int32_t connection = 0;
};

struct CClientHbeat {
  std::int32_t heartbeatId = 0;  // from the node's heartbeat id counter
  std::int32_t connection = 0;
  std::int32_t elapsedTicks = 0;
  std::int32_t repetitionTime = 0;  // in node ticks of one second

  // Counts one tick; true (and counting from 0 again) when the repetition time is reached.
  bool Due();
};

struct CHCBit {
  std::string device;
  std::int32_t connection = 0;
};

struct CTDSClients {
  // One data path the node opened towards the client.
  struct AppInvoke {
    std::int32_t applSubId = 0;  // from the PrivTDS element of the node's startDataPath
    std::int32_t nodeInvokeId = 0;
    std::vector<std::uint8_t> ioCrossRefId;  // empty until the client's result brings it
  };
  // An application for which the node sends this client its data-path requests.
  struct AppIdentity {
    std::int32_t applSubId = 0;
  };

  std::int32_t connection = 0;
  std::list<AppInvoke> dataPaths;
  std::list<AppIdentity> identities;
};

}  // namespace korvane::dispatcher
