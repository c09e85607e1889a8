// Host addresses that a test sets, for ScopedHostAddressesForTest: a host name and the list of
// IPv4 addresses the PC is to have, as 32-bit values with the first octet in the top byte.
// Change the fields only while no other thread reads them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "korvane/platform/host_addresses.h"

namespace korvane::platform {

class FakeHostAddresses final : public HostAddresses {
 public:
  explicit FakeHostAddresses(std::string hostName = "test-pc", std::vector<std::uint32_t> ipv4 = {})
      : name(std::move(hostName)), addresses(std::move(ipv4)) {}

  std::string HostName() override { return name; }
  std::vector<std::uint32_t> IPv4Addresses() override { return addresses; }

  std::string name;
  std::vector<std::uint32_t> addresses;
};

}  // namespace korvane::platform
