// An event sink for tests: records every event as text with the thread it arrived on.
#pragma once

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "korvane/link/asn1_connection.h"

namespace korvane::link::testing {

// Each event method builds one text from its arguments and hands it to Add, which stores it with
// the calling thread's id and then runs onEvent. The getters copy under the same mutex, so a test
// can poll from one thread while events arrive on another.
class RecordingSink final : public IAsn1ConnectionEvent {
 public:
  struct Event {
    std::string text;
    std::thread::id thread;
    std::vector<std::uint8_t> data;
  };

  HRESULT QueryInterface(const platform::IID& iid, void** object) override {
    if (iid == platform::IID_IUnknown || iid == IID_IAsn1ConnectionEvent) {
      *object = static_cast<IAsn1ConnectionEvent*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return ++refs; }
  // Only counts and never deletes, so a test can keep the sink on its stack. The count starts at 1
  // for that owner.
  std::uint32_t Release() override { return --refs; }

  HRESULT Connect() override { return Add("Connect"); }
  // The cause is printed in decimal, as in Disconnect(10053), while Send and Error print their
  // codes in hexadecimal.
  HRESULT Disconnect(HRESULT cause) override { return Add("Disconnect(" + std::to_string(cause) + ")"); }
  HRESULT Send(HRESULT result, std::uint32_t id) override {
    return Add("Send(" + Hex(result) + "," + std::to_string(id) + ")");
  }
  // The HRESULT is left out of the record, so a test cannot tell from the text which one arrived.
  HRESULT Receive(HRESULT, unsigned char* data, std::int32_t size) override {
    return Add("Receive(" + std::to_string(size) + ")", data, size);
  }
  HRESULT Error(HRESULT code) override { return Add("Error(" + Hex(code) + ")"); }
  HRESULT Phase2Login(BSTR, BSTR, DATE, DATE) override { return Add("Phase2Login"); }
  HRESULT RawTxBuffer(unsigned char* data, std::int32_t size) override {
    return Add("RawTx(" + std::to_string(size) + ")", data, size);
  }
  HRESULT RawRxBuffer(unsigned char* data, std::int32_t size) override {
    return Add("RawRx(" + std::to_string(size) + ")", data, size);
  }

  std::vector<Event> Events() const {
    std::lock_guard guard(mutex_);
    return events_;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Event& event : Events()) texts.push_back(event.text);
    return texts;
  }
  std::size_t Count() const {
    std::lock_guard guard(mutex_);
    return events_.size();
  }
  // A callback run inside every event, on the event thread.
  std::function<void(const std::string&)> onEvent;

  std::atomic<std::uint32_t> refs{1};

 private:
  HRESULT Add(std::string text, const unsigned char* data = nullptr, std::int32_t size = 0) {
    {
      std::lock_guard guard(mutex_);
      events_.push_back({text, std::this_thread::get_id(),
                         data == nullptr ? std::vector<std::uint8_t>() : std::vector<std::uint8_t>(data, data + size)});
    }
    // Called after the lock is released, because the mutex is not recursive and the callback may
    // call Count or Texts. The event is already stored by then, so another thread can see it
    // counted before the callback has run.
    if (onEvent) onEvent(text);
    return S_OK;
  }
  // A negative code prints as its 32-bit pattern, such as 8004101A: at most eight digits and the
  // terminator.
  static std::string Hex(HRESULT value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    return text;
  }

  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

}  // namespace korvane::link::testing
