// CCstaTcpLink: the TCP/IP transport of a link object; its worker (CCstaTcpThread) owns
// the connection and cuts frames with the phase strategy. Thread rules as CCstaLinkBase.
#pragma once

#include <string>

#include "link_base.h"
#include "tcp_thread.h"
#include "transport_interfaces.h"

namespace korvane::link {

class CCstaTcpLink final : public CCstaLinkBase<ICstaTcpLink> {
 public:
  CCstaTcpLink() = default;

  HRESULT SetSink(ICstaLinkSink* sink, ICstaRawBufferTracer* tracer,
                  const ICstaPhaseStrategy* strategy) override;
  HRESULT Connect(long port, const std::string& host) override;

 private:
  ~CCstaTcpLink() override = default;
};

}  // namespace korvane::link
