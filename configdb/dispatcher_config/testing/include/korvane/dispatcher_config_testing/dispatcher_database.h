// The dispatcher's configuration in the test case's own database and registry: a PC with
// one chosen address, its general row (created from the defaults by a first load) and the
// rows a test adds: PBX nodes, client addresses, single-line clients.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/configdb/database.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/platform/fake_host_addresses.h"
#include "korvane/platform/host_addresses.h"

namespace korvane::testing {

inline constexpr std::uint32_t Ipv4(unsigned a, unsigned b, unsigned c, unsigned d) {
  return a << 24 | b << 16 | c << 8 | d;
}

// The address a dispatcher run as a process of its own takes for this PC, as it resolves the
// host name: the first that is not the loopback address; with none such the one its registry
// keeps, which DispatcherDatabase's first load writes.
std::uint32_t DispatcherProcessAddress();

// The configuration as the service gets it: loaded on its first use.
configdb::CQVRConfig* LoadOnFirstUse(configdb::CQVRConfig& config);

class DispatcherDatabase {
 public:
  static constexpr std::uint32_t kOwnAddress = Ipv4(192, 168, 1, 20);

  // Opens the database of the current root and lets a first load create the general row
  // of this PC's address (kOwnAddress unless given: a dispatcher run as a process of its
  // own finds its rows only under the machine's real address) with the defaults.
  explicit DispatcherDatabase(std::uint32_t ownAddress = kOwnAddress);

  // Sets one column of the general row; `column` is the test's own text.
  void SetSetting(std::string_view column, const configdb::SqlValue& value);
  // A PBX node served by this PC; returns the key of its [QVR] row.
  std::int32_t AddNode(std::int32_t number, const std::string& name, const std::string& ip,
                       std::int32_t ipPort, std::int32_t listenerPort, bool trace = false);
  void SetNodeListenerPort(std::int32_t qvrKey, std::int32_t listenerPort);
  void AddTspAddress(std::uint32_t address);
  void AddCspAddress(std::uint32_t address);
  void AddFirewallEntry(std::uint32_t address, const std::string& extension);

  configdb::CDatabase& db() { return db_; }

 private:
  std::uint32_t ownAddress_;
  platform::FakeHostAddresses host_{"dispatcher-pc", {ownAddress_}};
  platform::ScopedHostAddressesForTest hostScope_{host_};
  configdb::CDatabase db_;
};

}  // namespace korvane::testing
