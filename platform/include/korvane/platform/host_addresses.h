// The PC's own IPv4 addresses, in the resolver's order for its host name,
// as 32-bit values with the first octet in the top byte. Behind an interface
// that tests replace (ScopedHostAddressesForTest). Safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::platform {

class HostAddresses {
 public:
  virtual ~HostAddresses() = default;
  virtual std::string HostName() = 0;
  // Empty when the name does not resolve.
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

// "a.b.c.d" of a 32-bit address.
std::string FormatIPv4(std::uint32_t address);

}  // namespace korvane::platform
