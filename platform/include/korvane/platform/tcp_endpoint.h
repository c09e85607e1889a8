// TCP endpoints from configuration text: a numeric IPv4 or IPv6 address and a
// port. Names are not looked up here; whoever accepts host names resolves
// them first.
#pragma once

#include <asio/ip/tcp.hpp>
#include <cstdint>
#include <string_view>
#include <system_error>

#include "korvane/platform/event_loop.h"

namespace korvane::platform {

// The endpoint, or an empty one with `error` set (asio::error::invalid_argument
// for text that is not a numeric address). Any thread.
asio::ip::tcp::endpoint MakeTcpEndpoint(std::string_view address, std::uint16_t port,
                                        std::error_code& error);

}  // namespace korvane::platform
