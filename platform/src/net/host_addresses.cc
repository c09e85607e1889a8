/*
 * Reports the host name and the machine's own IPv4 addresses in order of preference. Addresses
 * read from the network interfaces come first, then those the host name resolves to, without
 * duplicates. Callers reach this through CurrentHostAddresses, where a test scope can put another
 * source in place of the system one.
 */
#include "korvane/platform/host_addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>

namespace korvane::platform {
namespace {

constexpr std::uint32_t kLoopbackNet = 0x7F000000;
constexpr std::uint32_t kClassAMask = 0xFF000000;

// The linear search keeps the order of first appearance, which a set would lose.
void AddOnce(std::vector<std::uint32_t>& addresses, std::uint32_t address) {
  if (std::find(addresses.begin(), addresses.end(), address) == addresses.end()) {
    addresses.push_back(address);
  }
}

std::vector<InterfaceAddress> ListInterfaces() {
  std::vector<InterfaceAddress> listed;
  ifaddrs* first = nullptr;
  // A failure gives an empty list, leaving only the resolved addresses.
  if (::getifaddrs(&first) != 0) return listed;
  for (ifaddrs* entry = first; entry != nullptr; entry = entry->ifa_next) {
    // An interface may have no address at all, so null is ruled out before the family is read.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    listed.push_back({ntohl(in->sin_addr.s_addr), (entry->ifa_flags & IFF_UP) != 0,
                      (entry->ifa_flags & IFF_LOOPBACK) != 0});
  }
  ::freeifaddrs(first);
  return listed;
}

class ResolverAddresses final : public HostAddresses {
 public:
  std::string HostName() override {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
  }
  std::vector<std::uint32_t> IPv4Addresses() override {
    return OrderOwnAddresses(ListInterfaces(), Resolved());
  }

 private:
  std::vector<std::uint32_t> Resolved() {
    std::string name = HostName();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::vector<std::uint32_t> addresses;
    // A name that does not resolve is no error here; the interface addresses still stand.
    if (name.empty() || ::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) return addresses;
    for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
      auto* in = reinterpret_cast<sockaddr_in*>(entry->ai_addr);
      AddOnce(addresses, ntohl(in->sin_addr.s_addr));
    }
    ::freeaddrinfo(found);
    return addresses;
  }
};

std::atomic<HostAddresses*> replacement{nullptr};

}  // namespace

HostAddresses& CurrentHostAddresses() {
  // Built on the first call and kept until the program ends, unlike a replacement, which its
  // scope's owner must keep alive.
  static ResolverAddresses resolver;
  HostAddresses* current = replacement.load();
  return current != nullptr ? *current : resolver;
}

// The exchange remembers the source it displaces, so scopes can nest if they end in reverse order.
ScopedHostAddressesForTest::ScopedHostAddressesForTest(HostAddresses& source)
    : previous_(replacement.exchange(&source)) {}

ScopedHostAddressesForTest::~ScopedHostAddressesForTest() { replacement.store(previous_); }

std::vector<std::uint32_t> OrderOwnAddresses(const std::vector<InterfaceAddress>& interfaces,
                                             const std::vector<std::uint32_t>& resolved) {
  std::vector<std::uint32_t> addresses;
  for (const InterfaceAddress& entry : interfaces) {
    if (entry.up && !entry.loopback && IsUsableOwnAddress(entry.address)) {
      AddOnce(addresses, entry.address);
    }
  }
  for (std::uint32_t address : resolved) AddOnce(addresses, address);
  return addresses;
}

bool IsUsableOwnAddress(std::uint32_t address) {
  // The mask keeps the first octet, so all of 127.x.x.x is refused: 0x7F000101 becomes 0x7F000000.
  return address != 0 && (address & kClassAMask) != kLoopbackNet;
}

std::string FormatIPv4(std::uint32_t a) {
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." +
         std::to_string((a >> 8) & 255) + "." + std::to_string(a & 255);
}

}  // namespace korvane::platform
