// The engine's V.24 connection request and its default transport.
#include "korvane/link/asn1_errors.h"
#include "korvane/link/asn1_impl.h"
#include "korvane/link/phase_factory.h"
#include "korvane/link/serial/v24_link.h"

namespace korvane::link {

CstaRef<ICstaV24Link> CCstaAsn1Impl::CreateV24Link() {
  return CstaRef<ICstaV24Link>::Adopt(new CCstaV24Link());
}

HRESULT CCstaAsn1Impl::ConnectV24(const std::string& portName, long baudRate,
                                  std::uint32_t ackTimeout, long retryLimit) {
  CstaRef<ICstaLayer> oldLayer;
  long phase = 0;
  HRESULT hr = BeginConnect(oldLayer, phase);
  if (oldLayer) {
    oldLayer->Close();
    oldLayer.reset();
  }
  if (hr != S_OK) return hr;

  CstaRef<ICstaV24Link> transport = CreateV24Link();
  CstaPhaseParts parts = CreatePhaseLayer(phase, true);
  if (parts.layer == nullptr || !transport) {
    return EndConnect(parts.layer == nullptr ? E_ASN1_INVALID_PHASE : E_OUTOFMEMORY);
  }
  auto layer = CstaRef<ICstaLayer>::Adopt(parts.layer->AsLayer());
  parts.layer->Init(transport.get(), this, this);
  hr = transport->SetSink(parts.layer->AsLinkSink(), parts.strategy);
  if (hr != S_OK) {
    layer->Close();
    return EndConnect(hr);
  }
  {
    std::lock_guard guard(lock_);
    layer_ = layer;
  }
  hr = transport->Open(portName, baudRate, ackTimeout, retryLimit);
  transport.reset();  // the phase object keeps its own reference
  return EndConnect(hr);
}

}  // namespace korvane::link
