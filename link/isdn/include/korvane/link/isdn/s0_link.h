// CCstaS0Link: the ISDN S0 transport of a link object. It holds what the phase object gave
// it (sink, tracer, strategy; the strategy is kept but not used, since CAPI keeps the
// frame boundaries) and the worker that owns the CAPI application.
//
// Thread rules: every operation may be called from any thread, including the worker's own
// thread from inside a notice. Close stops the worker outside the link's lock, so a
// worker calling back into the link during Close finds no worker (E_ASN1_NOT_CONNECTED)
// instead of waiting.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "korvane/link/isdn/s0_thread.h"
#include "korvane/link/transport_interfaces.h"

namespace korvane::link {

class CCstaS0Link final : public ICstaS0Link {
 public:
  CCstaS0Link() = default;

  void AddRef() override;
  void Release() override;
  HRESULT Send(const std::uint8_t* data, long length) override;
  void Close() override;
  void Abort() override;

  HRESULT SetSink(ICstaLinkSink* sink, ICstaRawBufferTracer* tracer,
                  const ICstaPhaseStrategy* strategy) override;
  HRESULT Connect(std::uint8_t controller, const std::string& calledNumber,
                  const std::string& libraryName) override;

 private:
  ~CCstaS0Link() override = default;

  std::atomic<int> refs_{1};
  std::mutex lock_;
  ICstaLinkSink* sink_ = nullptr;  // counted
  ICstaRawBufferTracer* tracer_ = nullptr;
  const ICstaPhaseStrategy* strategy_ = nullptr;
  std::shared_ptr<CCstaS0Thread> worker_;
  bool opening_ = false;
};

}  // namespace korvane::link
