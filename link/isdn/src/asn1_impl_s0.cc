// The engine's ISDN S0 connection request and its default transport.
#include "korvane/link/asn1_errors.h"
#include "korvane/link/asn1_impl.h"
#include "korvane/link/isdn/s0_link.h"
#include "korvane/link/phase_factory.h"

namespace korvane::link {

CstaRef<ICstaS0Link> CCstaAsn1Impl::CreateS0Link() {
  return CstaRef<ICstaS0Link>::Adopt(new CCstaS0Link());
}

HRESULT CCstaAsn1Impl::ConnectS0(std::uint8_t controller, const std::string& calledNumber,
                                 const std::string& libraryName) {
  CstaRef<ICstaLayer> oldLayer;
  long phase = 0;
  HRESULT hr = BeginConnect(oldLayer, phase);
  if (oldLayer) {
    oldLayer->Close();
    oldLayer.reset();
  }
  if (hr != S_OK) return hr;

  CstaRef<ICstaS0Link> transport = CreateS0Link();
  CstaPhaseParts parts = CreatePhaseLayer(phase, false);
  if (parts.layer == nullptr || !transport) {
    return EndConnect(parts.layer == nullptr ? E_ASN1_INVALID_PHASE : E_OUTOFMEMORY);
  }
  auto layer = CstaRef<ICstaLayer>::Adopt(parts.layer->AsLayer());
  parts.layer->Init(transport.get(), this, this);
  bool raw = GetRawDataEvents();
  hr = transport->SetSink(parts.layer->AsLinkSink(), raw ? this : nullptr, parts.strategy);
  if (hr != S_OK) {
    layer->Close();
    return EndConnect(hr);
  }
  {
    std::lock_guard guard(lock_);
    layer_ = layer;
  }
  hr = transport->Connect(controller, calledNumber, libraryName);
  transport.reset();  // the phase object keeps its own reference
  return EndConnect(hr);
}

}  // namespace korvane::link
