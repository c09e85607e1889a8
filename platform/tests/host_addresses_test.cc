/*
 * Checks which of the machine's IPv4 addresses are offered as its own, and in which order. Both
 * functions under test work on values passed in, so no real interface or resolver is involved.
 * Addresses are numbers whose highest byte is the first part of the dotted form.
 */
#include "korvane/platform/host_addresses.h"

#include <gtest/gtest.h>

namespace korvane::platform {
namespace {

constexpr std::uint32_t kCard = 0xC0000202;        // 192.0.2.2
constexpr std::uint32_t kSecondCard = 0xC6336401;  // 198.51.100.1
constexpr std::uint32_t kLoopback = 0x7F000001;    // 127.0.0.1
constexpr std::uint32_t kDebianName = 0x7F000101;  // 127.0.1.1

TEST(HostAddresses, InterfacesComeBeforeTheResolvedNamesAndDownOrLoopbackOnesAreLeftOut) {
  // The two flags say whether the interface is up and whether it is a loopback.
  const std::vector<InterfaceAddress> interfaces = {{kLoopback, true, true},
                                                    {kCard, true, false},
                                                    {0x0A000001, false, false},
                                                    {kDebianName, true, false},
                                                    {kSecondCard, true, false}};
  // kSecondCard is known from both sources but appears once, and kDebianName falls to the end
  // although an interface carries it.
  EXPECT_EQ(OrderOwnAddresses(interfaces, {kDebianName, kSecondCard}),
            (std::vector<std::uint32_t>{kCard, kSecondCard, kDebianName}));
  EXPECT_EQ(OrderOwnAddresses({}, {kLoopback}), std::vector<std::uint32_t>{kLoopback});
}

TEST(HostAddresses, NoAddressOfTheLoopbackNetOrZeroIsUsable) {
  struct Case {
    std::uint32_t address;
    bool usable;
  };
  const Case cases[] = {{0, false},          {kLoopback, false}, {kDebianName, false},
                        {0x7FFFFFFF, false}, {kCard, true},      {0x80000001, true},
                        {0x7E000001, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsUsableOwnAddress(c.address), c.usable) << FormatIPv4(c.address);
  }
}

}  // namespace
}  // namespace korvane::platform
