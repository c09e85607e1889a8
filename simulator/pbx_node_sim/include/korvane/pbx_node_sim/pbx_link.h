// PbxLink: one accepted link of a simulated PBX node, as its unit handlers see it.
//
// Thread rules: the node's loop thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/codec/entry_points.h"
#include "korvane/pbx_node_sim/settings.h"
#include "korvane/pbx_node_sim/unit_match.h"

namespace korvane::pbx_node_sim {

// What the node has been told to do, as it stands now.
struct NodeBehaviour {
  std::vector<CstaLogin> logins;
  std::function<std::vector<CstaLogin>()> readLogins;  // PbxNodeSettings::readLogins
  bool refuseLogins = false;                           // every AARQ is refused
  bool heartbeatError = false;                         // systemStatus invokes get a return error
  bool silent = false;                                 // nothing received is answered
  UnitMatch unanswered;  // what it matches is not answered (nothing when empty)
  std::string apsStamp;
  std::string systemVersion;
  CallBehaviour calls;
  std::uint32_t undecodableUnits = 0;  // sent after each accepted association
  std::size_t undecodableOctets = 16;
};

class PbxLink {
 public:
  // 1 for the node's first accepted link, counting up.
  virtual int number() const = 0;
  virtual NodeBehaviour behaviour() const = 0;

  // Encodes, frames and queues one unit; false when it does not encode or the link ended.
  virtual bool Send(const codec::CSTAMsg& unit) = 0;
  // Frames and queues the octets as they are.
  virtual bool SendOctets(std::span<const std::uint8_t> octets) = 0;
  // Ends the link at once, or after what is queued has left (bounded).
  virtual void Close() = 0;
  virtual void CloseAfterSending() = 0;
  virtual bool IsOpen() const = 0;

  // The node's invoke ids on this link: 1 to 32767, then 1 again.
  virtual std::int32_t NextInvokeId() = 0;

  // One line of the node's own log (a refused login), verbose or not.
  virtual void Log(std::string_view line) = 0;

 protected:
  ~PbxLink() = default;
};

}  // namespace korvane::pbx_node_sim
