// The engine's connection request, whatever the transport: close the current link, then
// join a new phase object and a new transport and open that.
#include "asn1_impl.h"
#include "korvane/link/asn1_errors.h"
#include "layers/phase_factory.h"

namespace korvane::link {

ICstaRawBufferTracer* CCstaAsn1Impl::RawTracer() { return GetRawDataEvents() ? this : nullptr; }

HRESULT CCstaAsn1Impl::JoinTransport(bool overV24, const TransportSteps& steps) {
  platform::ComPtr<ICstaLayer> oldLayer;
  long phase = 0;
  HRESULT hr = BeginConnect(oldLayer, phase);
  if (oldLayer) {
    oldLayer->Close();
    oldLayer.Reset();
  }
  if (hr != S_OK) return hr;

  ICstaLink* transport = steps.create();
  CstaPhaseParts parts = CreatePhaseLayer(phase, overV24);
  if (parts.layer == nullptr) return EndConnect(E_ASN1_INVALID_PHASE);
  auto layer = platform::ComPtr<ICstaLayer>::Attach(parts.layer->AsLayer());
  if (transport == nullptr) return EndConnect(E_OUTOFMEMORY);
  parts.layer->Init(transport, this, this);
  hr = steps.setSink(parts.layer->AsLinkSink(), parts.strategy);
  if (hr != S_OK) {
    layer->Close();
    return EndConnect(hr);
  }
  {
    std::lock_guard guard(lock_);
    layer_ = layer;
  }
  return EndConnect(steps.open());
}

}  // namespace korvane::link
