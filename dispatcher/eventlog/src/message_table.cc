/*
 * Holds the texts behind the service's event ids and category numbers and hands them to the
 * platform's event log under the service source. LogServiceEvent calls RegisterServiceMessageTable
 * ahead of each entry, so the table is known before the first entry is formatted.
 */
#include "korvane/dispatcher/message_table.h"

#include <mutex>

#include "korvane/dispatcher/service_event.h"

namespace korvane::dispatcher {

platform::MessageTable ServiceMessageTable() {
  platform::MessageTable table;
  table.categories = {
      {kCategoryService, "Service"},
      {kCategoryActivity, "Activity"},
      {kCategoryPerformance, "Performance"},
      {kCategoryNeedAttention, "NeedAttention"},
      {kCategoryLink, "Link"},
      {kCategoryConfiguration, "Configuration"},
  };
  // LogServiceEvent passes one string, so %1 is the one insertion a text can use.
  // "HeartbeatTimeout" under kEventHeartbeatTimeout becomes "Heartbeat timeout: HeartbeatTimeout".
  table.messages = {
      {kEventText, "%1\n"},
      {kEventStopped, "QVR has been stopped: %1\n"},
      {kEventListenPortCreated, "%1: Create Listen-Port OK\n"},
      {kEventAllClientsDisconnected, " %1 All clients disconnected\n"},
      {kEventFileVersion, "File-Version: %1\n"},
      {kEventLinkEstablishing, "%1 Started to establish CSTA-Link\n"},
      {kEventLinkEstablished, "CSTA-Link established: %1\n"},
      {kEventMessageQueue50, "MessageQueue50: %1\n"},
      {kEventMessageQueue100, "MessageQueue100: %1\n"},
      {kEventHeartbeatTimeout, "Heartbeat timeout: %1\n"},
      {kEventNeedsRestart, "QVR needs restart: %1\n"},
      {kEventLoginRefused, "Login refused: %1\n"},
      {kEventMessageLost, "MESSAGELOST: %1\n"},
      {kEventLinkInterrupted, "CSTA-Link interrupted %1\n"},
      {kEventConfigurationData, "Configuration-Data: %1\n"},
      {kEventLinkEstablishFailed, "CSTA Link Establish: %1\n"},
      {kEventSocketConnectionFailed, "%1 Create socket-connection failed\n"},
      {kEventListenPortFailed, "Create listenport failed %1\n"},
      {kEventListenFailed, "Listing on listenport failed %1\n"},
      {kEventSendToClientFailed, "Cannot send to Client %1\n"},
      {kEventFailure, "Failure: %1\n"},
      {kEventCstaError, "CSTA-Error: %1\n"},
  };
  return table;
}

void RegisterServiceMessageTable() {
  // Threads that log their first entries together wait here until one of them has registered the
  // table. If that attempt throws, the flag stays unset and the next call tries again.
  static std::once_flag once;
  std::call_once(
      once, [] { platform::RegisterMessageTable(kServiceEventSource, ServiceMessageTable()); });
}

}  // namespace korvane::dispatcher
