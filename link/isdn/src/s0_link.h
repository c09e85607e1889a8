// CCstaS0Link: the ISDN S0 transport of a link object; its worker (CCstaS0Thread) owns the
// CAPI application. The strategy is kept but not used, since CAPI keeps the frame
// boundaries. Thread rules as CCstaLinkBase.
#pragma once

#include <cstdint>
#include <string>

#include "s0_thread.h"
#include "transports/link_base.h"
#include "transports/transport_interfaces.h"

namespace korvane::link {

class CCstaS0Link final : public CCstaLinkBase<ICstaS0Link> {
 public:
  CCstaS0Link() = default;

  HRESULT SetSink(ICstaLinkSink* sink, ICstaRawBufferTracer* tracer,
                  const ICstaPhaseStrategy* strategy) override;
  HRESULT Connect(std::uint8_t controller, const std::string& calledNumber,
                  const std::string& libraryName) override;

 private:
  ~CCstaS0Link() override = default;
};

}  // namespace korvane::link
