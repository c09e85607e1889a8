// CCstaLayer5Base: what every layer-5 phase object shares — its two counts, its lock, and
// its attachment to the transport below and the engine above.
//
// The engine holds the object through ICstaLayer (the use count); the transport's worker
// holds it through ICstaLinkSink (the reference count only). When the engine's last use
// ends, the object detaches from transport and engine, so no cycle keeps either alive.
//
// Thread rules: ICstaLayer calls come from client threads and the event thread,
// ICstaLinkSink calls from the worker thread. The lock guards every field and is never
// held while the engine is called. Lock order: engine, phase object, transport.
#pragma once

#include <atomic>
#include <mutex>

#include "korvane/platform/unknown.h"
#include "layer_interfaces.h"
#include "transports/link_interfaces.h"

namespace korvane::link {

namespace detail {
// Give the two interfaces' AddRef/Release distinct names, so one class can count them
// differently.
class LayerPart : public ICstaLayer {
 public:
  void AddRef() final { LayerAddRef(); }
  void Release() final { LayerRelease(); }

 protected:
  virtual void LayerAddRef() = 0;
  virtual void LayerRelease() = 0;
};
class LinkSinkPart : public ICstaLinkSink {
 public:
  void AddRef() final { SinkAddRef(); }
  void Release() final { SinkRelease(); }

 protected:
  virtual void SinkAddRef() = 0;
  virtual void SinkRelease() = 0;
};
}  // namespace detail

class CCstaLayer5Base : public detail::LayerPart, public detail::LinkSinkPart {
 public:
  // Attaches transport, engine and allocator; call once, before the transport opens.
  void Init(ICstaLink* transport, ICstaLayerSink* engine, ICstaByteBufferAllocator* allocator);

  ICstaLinkSink* AsLinkSink() { return this; }
  ICstaLayer* AsLayer() { return this; }

  // ICstaLayer
  void Close() override;
  void HoldReceive(bool hold) final;

  // ICstaLinkSink: the frame is reported as bad, and what was being received is lost.
  void OnBadStream(HRESULT code) final;
  // ICstaLinkSink: passed on to the engine.
  void OnReceiveBegin() final;
  void OnReceiveEnd() final;

 protected:
  CCstaLayer5Base() = default;
  ~CCstaLayer5Base() override = default;

  // The engine with a new reference (empty when detached); take it under the lock, call
  // it after leaving the lock.
  platform::ComPtr<ICstaLayerSink> EngineLocked() const { return engine_; }
  platform::ComPtr<ICstaLink> TransportLocked() const { return transport_; }

  // Called under the lock when the engine's last use ends, before the detach.
  virtual void OnDetachLocked() {}

  mutable std::mutex lock_;
  bool ready_ = false;
  bool connected_ = false;
  platform::ComPtr<ICstaLink> transport_;
  platform::ComPtr<ICstaLayerSink> engine_;
  ICstaByteBufferAllocator* allocator_ = nullptr;

 private:
  void LayerAddRef() final;
  void LayerRelease() final;
  void SinkAddRef() final;
  void SinkRelease() final;

  std::atomic<int> useCount_{1};
  std::atomic<int> refCount_{1};
};

}  // namespace korvane::link
