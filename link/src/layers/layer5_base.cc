/*
 * Manages the attachment of a phase object to the transport below and the engine above, and passes
 * calls between them. The forwarding methods copy a counted pointer under the lock and call
 * through it after leaving, so a detach on another thread cannot free the target in mid-call. Two
 * counts set the end: the last use detaches, the last reference deletes.
 */
#include "layer5_base.h"

#include <utility>

namespace korvane::link {

void CCstaLayer5Base::Init(ICstaLink* transport, ICstaLayerSink* engine,
                           ICstaByteBufferAllocator* allocator) {
  platform::ComPtr<ICstaLink> oldTransport;
  platform::ComPtr<ICstaLayerSink> oldEngine;
  {
    std::lock_guard guard(lock_);
    oldTransport = std::exchange(transport_, platform::ComPtr<ICstaLink>(transport));
    oldEngine = std::exchange(engine_, platform::ComPtr<ICstaLayerSink>(engine));
    allocator_ = allocator;
  }
}

void CCstaLayer5Base::Close() {
  platform::ComPtr<ICstaLink> transport;
  {
    std::lock_guard guard(lock_);
    ready_ = connected_ = false;
    transport = TransportLocked();
  }
  if (transport) {
    transport->Close();
  }
}

void CCstaLayer5Base::HoldReceive(bool hold) {
  platform::ComPtr<ICstaLink> transport;
  {
    std::lock_guard guard(lock_);
    transport = TransportLocked();
  }
  if (transport) transport->HoldReceive(hold);
}

void CCstaLayer5Base::OnBadStream(HRESULT code) {
  // OnError is virtual: the subclass updates its own state and handles the code before the engine
  // hears of the loss.
  OnError(code);
  platform::ComPtr<ICstaLayerSink> engine;
  {
    std::lock_guard guard(lock_);
    engine = EngineLocked();
  }
  if (engine) engine->OnReceiveLost(code);
}

void CCstaLayer5Base::OnReceiveBegin() {
  platform::ComPtr<ICstaLayerSink> engine;
  {
    std::lock_guard guard(lock_);
    engine = EngineLocked();
  }
  if (engine) engine->OnReceiveBegin();
}

void CCstaLayer5Base::OnReceiveEnd() {
  platform::ComPtr<ICstaLayerSink> engine;
  {
    std::lock_guard guard(lock_);
    engine = EngineLocked();
  }
  if (engine) engine->OnReceiveEnd();
}

void CCstaLayer5Base::LayerAddRef() {
  useCount_.fetch_add(1, std::memory_order_relaxed);
  SinkAddRef();
}

void CCstaLayer5Base::LayerRelease() {
  if (useCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    platform::ComPtr<ICstaLink> transport;
    platform::ComPtr<ICstaLayerSink> engine;
    {
      std::lock_guard guard(lock_);
      // Runs while transport, engine and allocator are still set, so a subclass can clean up with
      // them in place.
      OnDetachLocked();
      transport = std::move(transport_);
      engine = std::move(engine_);
      allocator_ = nullptr;
    }
  }
  // Comes last because it may delete this; the reference paired with the use has kept lock_ alive
  // until here.
  SinkRelease();
}

void CCstaLayer5Base::SinkAddRef() { refCount_.fetch_add(1, std::memory_order_relaxed); }

void CCstaLayer5Base::SinkRelease() {
  if (refCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete this;
  }
}

}  // namespace korvane::link
