// The PC's own IPv4 addresses: those of its network interfaces that are up and not
// loopback, then the resolver's for its host name, as 32-bit values with the first octet
// in the top byte. Behind an interface that tests replace (ScopedHostAddressesForTest).
// Safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::platform {

class HostAddresses {
 public:
  virtual ~HostAddresses() = default;
  virtual std::string HostName() = 0;
  // Empty when no interface has an address and the name does not resolve.
  virtual std::vector<std::uint32_t> IPv4Addresses() = 0;
};

// The process's source: the system resolver unless a test replaced it.
HostAddresses& CurrentHostAddresses();

class ScopedHostAddressesForTest {
 public:
  explicit ScopedHostAddressesForTest(HostAddresses& replacement);
  ~ScopedHostAddressesForTest();
  ScopedHostAddressesForTest(const ScopedHostAddressesForTest&) = delete;
  ScopedHostAddressesForTest& operator=(const ScopedHostAddressesForTest&) = delete;

 private:
  HostAddresses* previous_;
};

// An interface's IPv4 address as the system lists it.
struct InterfaceAddress {
  std::uint32_t address = 0;
  bool up = false;
  bool loopback = false;
};

// The interfaces' addresses that are up and not loopback, in their order, then the
// resolved ones not listed yet.
std::vector<std::uint32_t> OrderOwnAddresses(const std::vector<InterfaceAddress>& interfaces,
                                             const std::vector<std::uint32_t>& resolved);

// Whether other PCs can reach this one at the address: neither 0.0.0.0 nor one of
// 127.0.0.0/8 (a Debian host name resolves to 127.0.1.1).
bool IsUsableOwnAddress(std::uint32_t address);

// "a.b.c.d" of a 32-bit address.
std::string FormatIPv4(std::uint32_t address);

}  // namespace korvane::platform
