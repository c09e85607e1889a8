// CCstaV24Link: the V.24 transport of a link object. It holds the phase object's sink and
// the worker that owns the serial port (the phase strategy is not needed: blocks delimit
// the frames).
//
// Thread rules: every operation may be called from any thread, including the worker's own
// thread from inside a notice. Close stops the worker outside the link's lock.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "korvane/link/serial/v24_thread.h"
#include "korvane/link/transport_interfaces.h"

namespace korvane::link {

class CCstaV24Link final : public ICstaV24Link {
 public:
  CCstaV24Link() = default;

  void AddRef() override;
  void Release() override;
  HRESULT Send(const std::uint8_t* data, long length) override;
  void Close() override;
  void Abort() override;

  HRESULT SetSink(ICstaLinkSink* sink, const ICstaPhaseStrategy* strategy) override;
  HRESULT Open(const std::string& portName, long baudRate, std::uint32_t ackTimeout,
               long retryLimit) override;

 private:
  ~CCstaV24Link() override = default;

  std::atomic<int> refs_{1};
  std::mutex lock_;
  ICstaLinkSink* sink_ = nullptr;  // counted
  std::shared_ptr<CCstaV24Thread> worker_;
  bool opening_ = false;
};

}  // namespace korvane::link
