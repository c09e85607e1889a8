// The engine's ISDN S0 connection request and its default transport.
#include "engine/asn1_impl.h"
#include "s0_link.h"

namespace korvane::link {

platform::ComPtr<ICstaS0Link> CCstaAsn1Impl::CreateS0Link() {
  // A new link starts with a count of one, which Attach takes over without adding another.
  return platform::ComPtr<ICstaS0Link>::Attach(new CCstaS0Link());
}

HRESULT CCstaAsn1Impl::ConnectS0(std::uint8_t controller, const std::string& calledNumber,
                                 const std::string& libraryName) {
  platform::ComPtr<ICstaS0Link> transport;
  // The steps share the local transport by reference, so they are valid only while this call runs,
  // and create must come first because the other two dereference the pointer it sets.
  return JoinTransport(false, {.create = [&]() -> ICstaLink* {
                                 transport = CreateS0Link();
                                 return transport.Get();
                               },
                               .setSink =
                                   [&](ICstaLinkSink* sink, const ICstaPhaseStrategy* strategy) {
                                     return transport->SetSink(sink, RawTracer(), strategy);
                                   },
                               .open =
                                   [&] {
                                     // Connect runs while the local reference still holds the
                                     // link. After the reset the pointer is null, so open cannot
                                     // run twice for one create.
                                     HRESULT hr =
                                         transport->Connect(controller, calledNumber, libraryName);
                                     transport.Reset();  // the phase object keeps its own reference
                                     return hr;
                                   }});
}

}  // namespace korvane::link
