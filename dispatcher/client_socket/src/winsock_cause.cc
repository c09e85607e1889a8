/*
 * Translates the error that ended a stream into a Winsock number by searching a small table of
 * errno values, with 10050 for whatever is not found.
 */
#include "winsock_cause.h"

#include <asio/error.hpp>
#include <cerrno>
#include <iterator>

#include "korvane/link/asn1_errors.h"

namespace korvane::dispatcher {

namespace {

struct Cause {
  int error;
  std::int32_t winsock;
};

// The errors a connected stream socket ends with.
constexpr Cause kCauses[] = {
    {ECONNRESET, link::kWsaEConnReset},     {EPIPE, link::kWsaEConnReset},
    {ECONNABORTED, link::kWsaEConnAborted}, {ETIMEDOUT, link::kWsaETimedOut},
    {ENETDOWN, link::kWsaENetDown},         {ENETUNREACH, link::kWsaENetUnreach},
    {ENETRESET, link::kWsaENetReset},       {EHOSTDOWN, link::kWsaEHostDown},
    {EHOSTUNREACH, link::kWsaEHostUnreach}, {ENOBUFS, link::kWsaENoBufs},
    {ENOTCONN, link::kWsaENotConn},         {ESHUTDOWN, link::kWsaEShutdown},
};

}  // namespace

std::int32_t WinsockCauseOf(const std::error_code& error) {
  // End of stream is asio's own code, not an errno value, so the table cannot hold it.
  if (error == asio::error::eof) return link::kWsaEConnReset;
  // Numbers of other categories could coincide with errno values, so only system errors are looked
  // up.
  if (error.category() == asio::system_category()) {
    for (const Cause& cause : kCauses) {
      if (cause.error == error.value()) return cause.winsock;
    }
  }
  return link::kWsaENetDown;
}

}  // namespace korvane::dispatcher
