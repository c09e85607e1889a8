// RecordingSink: an event sink for tests. It records every event as text ("Connect",
// "Send(0,7)", "Error(8004101A)", ...) with the thread it arrived on and the data it
// carried. Events may arrive on any thread; the accessors are safe from any thread.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "korvane/link/asn1_connection.h"

namespace korvane::testing {

class RecordingSink final : public link::IAsn1ConnectionEvent {
 public:
  using HRESULT = platform::HRESULT;

  struct Event {
    std::string text;
    std::thread::id thread;
    std::vector<std::uint8_t> data;
  };

  // IUnknown: counted in `refs`, never deleted.
  HRESULT QueryInterface(const platform::IID& iid, void** object) override;
  std::uint32_t AddRef() override { return ++refs; }
  std::uint32_t Release() override { return --refs; }

  // IAsn1ConnectionEvent
  HRESULT Connect() override;
  HRESULT Disconnect(HRESULT cause) override;
  HRESULT Send(HRESULT result, std::uint32_t id) override;
  HRESULT Receive(HRESULT result, unsigned char* data, std::int32_t size) override;
  HRESULT Error(HRESULT code) override;
  HRESULT Phase2Login(platform::BSTR stamp, platform::BSTR itemNumber, platform::DATE created,
                      platform::DATE lastUsed) override;
  HRESULT RawTxBuffer(unsigned char* data, std::int32_t size) override;
  HRESULT RawRxBuffer(unsigned char* data, std::int32_t size) override;

  std::vector<Event> Events() const;
  std::vector<std::string> Texts() const;
  std::size_t Count() const;

  // A callback run inside every event, on the event thread, after it was recorded.
  std::function<void(const std::string&)> onEvent;

  std::atomic<std::uint32_t> refs{1};

 private:
  HRESULT Add(std::string text, const unsigned char* data = nullptr, std::int32_t size = 0);

  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

}  // namespace korvane::testing
