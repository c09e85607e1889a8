// CEventFanOut: one event report of the node on its way to the clients of its shared
// monitor, and the one place where each client's unit is made.
//
// The report comes as the node's octets (a plain one while the node does not trace) or
// decoded (while the node traces, or when its octets are not a plain report). A client
// that does not trace gets the one encoding under its own cross reference (CFanOutUnit),
// or a unit of its own when that cannot be shared; a client that traces gets the report
// decoded, as it traces it: from the node's octets it is decoded once, for the first
// such client, and never for the others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "event_unit.h"
#include "fan_out_unit.h"
#include "korvane/codec.h"
#include "korvane/dispatcher/monitor_connector.h"

namespace korvane::dispatcher {

class CXSocket;

class CEventFanOut {
 public:
  // From the node's octets, which must outlive this object; false when they are not a
  // plain event report.
  bool Read(std::span<const std::uint8_t> octets);
  // From the decoded message, which must outlive this object and whose cross reference
  // each client's copy changes; false when it carries no event report.
  bool Take(CSTA3V6::CSTAMsg& message);

  // The node's monitor cross reference.
  std::span<const std::uint8_t> CrossRef() const { return crossRef_; }
  bool Passes(const CClientMonitor& monitor) const { return monitor.Passes(bit_); }
  // Before the first client: encoded once for the monitor's `clientMonitors` (a decoded
  // report only when it goes to more than one).
  void Share(std::size_t clientMonitors);
  // The client's unit under its cross reference, sent. False, and nothing sent, when the
  // client traces and the node's octets could not be decoded, the first time they were
  // tried.
  bool SendTo(CXSocket& client, const std::vector<std::uint8_t>& crossRef);
  // The node's octets; empty for a report taken decoded.
  std::span<const std::uint8_t> Octets() const { return octets_; }

 private:
  // The decoded report; null when it cannot be decoded.
  CSTA3V6::CSTAEventReportArgument* Decoded();

  std::span<const std::uint8_t> octets_;
  CEventUnit unit_;
  std::span<const std::uint8_t> crossRef_;
  EventFilterBit bit_;
  CFanOutUnit shared_;
  bool once_ = false;
  // The decoded report: the one taken, or the node's octets decoded on first need.
  CSTA3V6::CSTAMsg* message_ = nullptr;
  CSTA3V6::CSTAEventReportArgument* event_ = nullptr;
  bool decodeTried_ = false;
  std::optional<CSTA3V6::CSTAMsg> decoded_;
};

}  // namespace korvane::dispatcher
