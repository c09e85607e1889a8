/*
 * Answers what this machine is called and which IPv4 addresses that name resolves to. Callers go
 * through CurrentHostAddresses, which gives the system resolver unless a test scope has put its
 * own source in the shared atomic pointer.
 */
#include "korvane/platform/host_addresses.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>

namespace korvane::platform {
namespace {

class ResolverAddresses final : public HostAddresses {
 public:
  std::string HostName() override {
    // The zero fill and the byte held back keep the name terminated even if gethostname cuts it
    // short.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
  }
  std::vector<std::uint32_t> IPv4Addresses() override {
    std::string name = HostName();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // One socket type keeps getaddrinfo from repeating an address for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::vector<std::uint32_t> addresses;
    if (name.empty() || ::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) return addresses;
    for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
      auto* in = reinterpret_cast<sockaddr_in*>(entry->ai_addr);
      std::uint32_t address = ntohl(in->sin_addr.s_addr);
      if (std::find(addresses.begin(), addresses.end(), address) == addresses.end()) {
        addresses.push_back(address);
      }
    }
    ::freeaddrinfo(found);
    return addresses;
  }
};

std::atomic<HostAddresses*> replacement{nullptr};

}  // namespace

HostAddresses& CurrentHostAddresses() {
  static ResolverAddresses resolver;
  HostAddresses* current = replacement.load();
  return current != nullptr ? *current : resolver;
}

// Only the pointer is kept, so `source` must outlive the scope. Nested scopes must end in reverse
// order to restore the right source.
ScopedHostAddressesForTest::ScopedHostAddressesForTest(HostAddresses& source)
    : previous_(replacement.exchange(&source)) {}

ScopedHostAddressesForTest::~ScopedHostAddressesForTest() { replacement.store(previous_); }

std::string FormatIPv4(std::uint32_t a) {
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." +
         std::to_string((a >> 8) & 255) + "." + std::to_string(a & 255);
}

}  // namespace korvane::platform
