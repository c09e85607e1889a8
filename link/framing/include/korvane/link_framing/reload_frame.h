// The reload request: the client frame (client_frame.h) whose body is the one byte 'A',
// 26 80 01 41 on the wire. The configuration applet sends it when the configuration
// changed, to the dispatcher's client listener and to the provider's configuration
// listener, each on a fresh connection.
//
// Constants and pure functions; safe everywhere.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "korvane/link_framing/client_frame.h"

namespace korvane::link::reload_frame {

inline constexpr std::uint8_t kBody = 'A';
inline constexpr std::array<std::uint8_t, client_frame::kHeaderSize + 1> kFrame = {
    client_frame::kFrameStart, client_frame::kWholeMessage, 1, kBody};

// True for the body of a frame (the message a client frame reader delivers) that asks for
// the reload: one that begins with 'A', which no ACSE or ROSE unit does.
constexpr bool IsReloadBody(const std::uint8_t* body, std::size_t length) {
  return length > 0 && body[0] == kBody;
}

// True for four received octets that are the whole reload frame.
constexpr bool IsReloadFrame(const std::array<std::uint8_t, kFrame.size()>& octets) {
  return octets == kFrame;
}

}  // namespace korvane::link::reload_frame
