// The engine's TCP connection request and its default transport.
#include "asn1_impl.h"
#include "transports/tcp_link.h"

namespace korvane::link {

platform::ComPtr<ICstaTcpLink> CCstaAsn1Impl::CreateTcpLink() {
  // Attach takes over the reference that the new object starts with, so none is added here.
  return platform::ComPtr<ICstaTcpLink>::Attach(new CCstaTcpLink());
}

HRESULT CCstaAsn1Impl::ConnectTcp(long port, const std::string& host) {
  platform::ComPtr<ICstaTcpLink> transport;
  // The steps share the local transport by reference. JoinTransport runs them before it returns,
  // and it calls setSink only once create has given a non-null link.
  return JoinTransport(false, {.create = [&]() -> ICstaLink* {
                                 transport = CreateTcpLink();
                                 return transport.Get();
                               },
                               .setSink =
                                   [&](ICstaLinkSink* sink, const ICstaPhaseStrategy* strategy) {
                                     // The tracer is picked here, by the raw-data setting at the
                                     // moment of the request.
                                     return transport->SetSink(sink, RawTracer(), strategy);
                                   },
                               .open =
                                   [&] {
                                     // The result is held in hr because the transport reference is
                                     // dropped before returning.
                                     HRESULT hr = transport->Connect(port, host);
                                     transport.Reset();  // the phase object keeps its own reference
                                     return hr;
                                   }});
}

}  // namespace korvane::link
