// A second process of the registry round trip: takes the configuration the way the provider
// does at enumeration (GetInstance, InitConfigStructure) and writes the provider's record to
// the file named on the command line. Exit 0 when all of it worked.
#include <fstream>
#include <iostream>

#include "korvane/provider/core_state.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config/config_client_state.h"
#include "korvane/provider_config/config_notification_client.h"

int main(int argc, char** argv) {
  using namespace korvane::provider;
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " <record file>\n";
    return 2;
  }
  if (!ConfigClient().ConfigNotificationClient.GetInstance() ||
      !ConfigClient().ConfigNotificationClient.InitConfigStructure()) {
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(&Core().XeltCfg), sizeof Core().XeltCfg);
  return out.good() ? 0 : 1;
}
