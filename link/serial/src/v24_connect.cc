// The engine's V.24 connection request and its default transport.
#include "engine/asn1_impl.h"
#include "v24_link.h"

namespace korvane::link {

platform::ComPtr<ICstaV24Link> CCstaAsn1Impl::CreateV24Link() {
  return platform::ComPtr<ICstaV24Link>::Attach(new CCstaV24Link());
}

// The three steps share transport: create fills it, so it has to run before setSink and open. They
// capture locals by reference and must therefore not be kept beyond this call.
HRESULT CCstaAsn1Impl::ConnectV24(const std::string& portName, long baudRate,
                                  std::uint32_t ackTimeout, long retryLimit) {
  platform::ComPtr<ICstaV24Link> transport;
  return JoinTransport(true, {.create = [&]() -> ICstaLink* {
                                transport = CreateV24Link();
                                // Only a raw pointer is handed out; transport holds the reference
                                // until open has run.
                                return transport.Get();
                              },
                              .setSink =
                                  [&](ICstaLinkSink* sink, const ICstaPhaseStrategy* strategy) {
                                    return transport->SetSink(sink, strategy);
                                  },
                              .open =
                                  [&] {
                                    // The result is stored first, because transport is empty after
                                    // the Reset and neither setSink nor open could use it again.
                                    HRESULT hr =
                                        transport->Open(portName, baudRate, ackTimeout, retryLimit);
                                    transport.Reset();  // the phase object keeps its own reference
                                    return hr;
                                  }});
}

}  // namespace korvane::link
