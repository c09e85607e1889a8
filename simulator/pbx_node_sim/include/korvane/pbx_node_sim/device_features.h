// What a station of a simulated PBX node was set to: forwarding, do-not-disturb, message
// waiting, and the state of its phone (hookswitch, microphone, speaker, display, lamps).
//
// Plain values.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace korvane::pbx_node_sim {

struct DeviceFeatures {
  bool forwarding = false;
  std::int32_t forwardingType = 0;
  std::string forwardTo;
  bool doNotDisturb = false;
  bool messageWaiting = false;
  bool onHook = true;
  bool microphoneMute = false;
  bool speakerMute = false;
  std::int32_t speakerVolume = 50;
  std::string display;
  std::map<std::string, std::int32_t> lamps;  // lamp -> mode
};

}  // namespace korvane::pbx_node_sim
