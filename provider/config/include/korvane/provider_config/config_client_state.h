// The provider's configuration client and the transport type derived from the configuration
// (config_notification_client.h), in one object. ConfigClient() gives the instance in use:
// the library's load makes one, a test installs a fresh one per case.
#pragma once

#include "korvane/provider_config/config_notification_client.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

struct ConfigClientState {
  CConfigNotificationClient_TSP ConfigNotificationClient;
  tapi::DWORD dwTransportType = 0;
};

ConfigClientState& ConfigClient();
// Makes `state` the instance in use (null: the one made at load).
void InstallConfigClientState(ConfigClientState* state);

}  // namespace korvane::provider
