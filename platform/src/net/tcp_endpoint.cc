/*
 * Builds a TCP endpoint from a numeric address; no name is looked up, so a host name gives an
 * error.
 */
#include "korvane/platform/tcp_endpoint.h"

#include <string>

namespace korvane::platform {

asio::ip::tcp::endpoint MakeTcpEndpoint(std::string_view address, std::uint16_t port,
                                        std::error_code& error) {
  asio::ip::address parsed = asio::ip::make_address(std::string(address), error);
  if (error) return {};
  return {parsed, port};
}

}  // namespace korvane::platform
