/*
 * Pins the Winsock numbers that errno values and asio errors turn into, including the result for
 * errors with no counterpart.
 */
#include "korvane/platform/winsock_error.h"

#include <gtest/gtest.h>

#include <asio/error.hpp>
#include <cerrno>

namespace korvane::platform {
namespace {

TEST(WinsockError, SocketErrnoValuesMapToTheirWinsockNumbers) {
  struct Case {
    int error;
    std::int32_t cause;
  };
  // EPIPE shares 10054 with ECONNRESET, so a broken pipe reads as a reset connection; the made-up
  // errno 12345 must give 10050, the value of WSAENETDOWN.
  for (Case c : {Case{ECONNREFUSED, 10061}, Case{ECONNRESET, 10054}, Case{EPIPE, 10054},
                 Case{ETIMEDOUT, 10060}, Case{EHOSTUNREACH, 10065}, Case{ENETUNREACH, 10051},
                 Case{EINVAL, 10022}, Case{ECONNABORTED, 10053}, Case{EADDRINUSE, 10048},
                 Case{EMFILE, 10024}, Case{ENOBUFS, 10055}, Case{12345, 10050}}) {
    EXPECT_EQ(WinsockCauseFromErrno(c.error), c.cause) << c.error;
  }
}

TEST(WinsockError, AsioErrorsMapByKind) {
  // End of file is not a system error either, yet it must give a connection reset, not the
  // WSAENETDOWN that not_found gets.
  EXPECT_EQ(WinsockCauseOf(asio::error::eof), WSAECONNRESET);
  EXPECT_EQ(WinsockCauseOf(asio::error::connection_refused), WSAECONNREFUSED);
  EXPECT_EQ(WinsockCauseOf(asio::error::address_in_use), WSAEADDRINUSE);
  EXPECT_EQ(WinsockCauseOf(asio::error::not_found), WSAENETDOWN);  // not a system error
  EXPECT_TRUE(IsSystemError(asio::error::address_in_use));
  EXPECT_FALSE(IsSystemError(asio::error::eof));
}

}  // namespace
}  // namespace korvane::platform
