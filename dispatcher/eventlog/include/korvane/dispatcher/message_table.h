// The message table of the event source "QVRService": the texts of the six categories and
// of every event id the dispatcher writes, "%1" standing for the entry's insertion string.
#pragma once

#include <cstdint>

#include "korvane/platform/event_log.h"

namespace korvane::dispatcher {

// Event ids of the source. The top two bits give the severity the id is meant for:
// 0x4 information, 0x8 warning, 0xC error; 1000 and 1001 are plain texts.
enum ServiceEventId : std::uint32_t {
  kEventText = 1000,                          // "%1"
  kEventStopped = 1001,                       // "QVR has been stopped: %1"
  kEventListenPortCreated = 0x400007D0,       // "%1: Create Listen-Port OK"
  kEventAllClientsDisconnected = 0x400007D1,  // " %1 All clients disconnected"
  kEventFileVersion = 0x400007D2,             // "File-Version: %1"
  kEventLinkEstablishing = 0x400007D3,        // "%1 Started to establish CSTA-Link"
  kEventLinkEstablished = 0x400007D4,         // "CSTA-Link established: %1"
  kEventMessageQueue50 = 0x80000BB8,          // "MessageQueue50: %1"
  kEventMessageQueue100 = 0x80000BB9,         // "MessageQueue100: %1"
  kEventHeartbeatTimeout = 0x80000BBA,        // "Heartbeat timeout: %1"
  kEventNeedsRestart = 0x80000BBB,            // "QVR needs restart: %1"
  kEventLoginRefused = 0x80000BBC,            // "Login refused: %1"
  kEventMessageLost = 0x80000BBD,             // "MESSAGELOST: %1"
  kEventLinkInterrupted = 0xC0000FA0,         // "CSTA-Link interrupted %1"
  kEventConfigurationData = 0xC0000FA1,       // "Configuration-Data: %1"
  kEventLinkEstablishFailed = 0xC0000FA2,     // "CSTA Link Establish: %1"
  kEventSocketConnectionFailed = 0xC0000FA3,  // "%1 Create socket-connection failed"
  kEventListenPortFailed = 0xC0000FA4,        // "Create listenport failed %1"
  kEventListenFailed = 0xC0000FA5,            // "Listing on listenport failed %1"
  kEventSendToClientFailed = 0xC0000FA6,      // "Cannot send to Client %1"
  kEventFailure = 0xC0000FA7,                 // "Failure: %1"
  kEventCstaError = 0xC0000FA8,               // "CSTA-Error: %1"
};

// The table itself.
platform::MessageTable ServiceMessageTable();

// Registers the table for "QVRService" with the event log, once per process; later calls
// do nothing. LogServiceEvent calls it, so the entries always carry their texts.
void RegisterServiceMessageTable();

}  // namespace korvane::dispatcher
