// CCstaV24Link: the V.24 transport of a link object; its worker (CCstaV24Thread) owns the
// serial port. The phase strategy is not needed (blocks delimit the frames) and raw frames
// are not traced. Thread rules as CCstaLinkBase.
#pragma once

#include <cstdint>
#include <string>

#include "transports/link_base.h"
#include "transports/transport_interfaces.h"
#include "v24_thread.h"

namespace korvane::link {

class CCstaV24Link final : public CCstaLinkBase<ICstaV24Link> {
 public:
  CCstaV24Link() = default;

  HRESULT SetSink(ICstaLinkSink* sink, const ICstaPhaseStrategy* strategy) override;
  HRESULT Open(const std::string& portName, long baudRate, std::uint32_t ackTimeout,
               long retryLimit) override;

 private:
  ~CCstaV24Link() override = default;
};

}  // namespace korvane::link
