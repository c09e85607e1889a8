// What kind of error an Asio operation of the platform layer reported. Categories are
// compared by name, not by address: the link server's library and the platform library
// each hold their own copy of Asio's category objects.
#pragma once

#include <asio/error.hpp>
#include <cstring>
#include <system_error>

namespace korvane::link {

// An errno value of a system call, in error.value().
inline bool IsSystemError(const std::error_code& error) {
  return std::strcmp(error.category().name(), asio::system_category().name()) == 0;
}

// The peer ended the stream.
inline bool IsEndOfStream(const std::error_code& error) {
  return error.value() == asio::error::eof &&
         std::strcmp(error.category().name(), asio::error::get_misc_category().name()) == 0;
}

}  // namespace korvane::link
