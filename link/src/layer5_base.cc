/*
 * Keeps a phase object's links to transport and engine and ends them by two counts. Each use is
 * paired with a reference, so the last LayerRelease detaches first, and the object is deleted only
 * when SinkRelease drops the last reference. The transport is closed after the lock is left.
 */
#include "layer5_base.h"

#include <utility>

namespace korvane::link {

void CCstaLayer5Base::Init(ICstaLink* transport, ICstaLayerSink* engine,
                           ICstaByteBufferAllocator* allocator) {
  auto newTransport = CstaRef<ICstaLink>::Share(transport);
  auto newEngine = CstaRef<ICstaLayerSink>::Share(engine);
  // Declared outside the block so that the replaced references are let go only after the lock is
  // free.
  CstaRef<ICstaLink> oldTransport;
  CstaRef<ICstaLayerSink> oldEngine;
  {
    std::lock_guard guard(lock_);
    oldTransport = CstaRef<ICstaLink>::Adopt(std::exchange(transport_, newTransport.release()));
    oldEngine = CstaRef<ICstaLayerSink>::Adopt(std::exchange(engine_, newEngine.release()));
    allocator_ = allocator;
  }
}

void CCstaLayer5Base::Close() {
  CstaRef<ICstaLink> transport;
  {
    std::lock_guard guard(lock_);
    ready_ = connected_ = false;
    transport = TransportLocked();
  }
  if (transport) {
    transport->Close();
  }
}

void CCstaLayer5Base::FreeLocked(CCstaByteBuffer* buffer) const {
  if (allocator_ != nullptr) {
    allocator_->Free(buffer);
  }
}

void CCstaLayer5Base::LayerAddRef() {
  useCount_.fetch_add(1, std::memory_order_relaxed);
  SinkAddRef();
}

void CCstaLayer5Base::LayerRelease() {
  // fetch_sub returns the count before the subtraction, so 1 marks the last use.
  if (useCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    CstaRef<ICstaLink> transport;
    CstaRef<ICstaLayerSink> engine;
    {
      std::lock_guard guard(lock_);
      OnDetachLocked();
      transport = CstaRef<ICstaLink>::Adopt(std::exchange(transport_, nullptr));
      engine = CstaRef<ICstaLayerSink>::Adopt(std::exchange(engine_, nullptr));
      allocator_ = nullptr;
    }
  }
  SinkRelease();
}

void CCstaLayer5Base::SinkAddRef() { refCount_.fetch_add(1, std::memory_order_relaxed); }

void CCstaLayer5Base::SinkRelease() {
  if (refCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete this;
  }
}

}  // namespace korvane::link
