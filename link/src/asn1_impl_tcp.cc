// The engine's TCP connection request and its default transport.
#include "asn1_impl.h"
#include "tcp_link.h"

namespace korvane::link {

CstaRef<ICstaTcpLink> CCstaAsn1Impl::CreateTcpLink() {
  return CstaRef<ICstaTcpLink>::Adopt(new CCstaTcpLink());
}

HRESULT CCstaAsn1Impl::ConnectTcp(long port, const std::string& host) {
  CstaRef<ICstaTcpLink> transport;
  return JoinTransport(
      false, {.create = [&]() -> ICstaLink* {
                transport = CreateTcpLink();
                return transport.get();
              },
              .setSink = [&](ICstaLinkSink* sink, const ICstaPhaseStrategy* strategy) {
                return transport->SetSink(sink, RawTracer(), strategy);
              },
              .open = [&] {
                HRESULT hr = transport->Connect(port, host);
                transport.reset();  // the phase object keeps its own reference
                return hr;
              }});
}

}  // namespace korvane::link
