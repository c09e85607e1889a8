// An ICstaLinkSink that records the worker's notices as text and lets a test wait for them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "transports/link_interfaces.h"

namespace korvane::testing {

// Notices arrive on the worker's thread while the test reads on its own, so the list is touched
// only under the mutex. Reference counting does nothing here: the test owns the recorder and must
// keep it alive until the link has let go of it.
class LinkSinkRecorder final : public link::ICstaLinkSink {
 public:
  void AddRef() override {}
  void Release() override {}
  void OnConnect() override { Add("Connect"); }
  void OnDisconnect(long cause) override { Add("Disconnect(" + std::to_string(cause) + ")"); }
  void OnSendComplete() override { Add("SendComplete"); }
  void OnReceive(const std::uint8_t* data, long length) override {
    std::string text = "Receive(";
    for (long i = 0; i < length; ++i) {
      // Room for a space, two digits and the closing null. Bytes 10 61 become "Receive(10 61)".
      char hex[4];
      std::snprintf(hex, sizeof hex, i == 0 ? "%02X" : " %02X", data[i]);
      text += hex;
    }
    Add(text + ")");
  }
  void OnError(platform::HRESULT code) override {
    char hex[16];
    // Unsigned, so that a failure code prints as plain hex, such as "Error(80041015)".
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(code));
    Add(std::string("Error(") + hex + ")");
  }

  std::vector<std::string> Texts() const {
    std::lock_guard guard(mutex_);
    return texts_;
  }
  // Waits until `count` notices have arrived; false after the time.
  bool WaitFor(std::size_t count, int timeoutMs = 5000) {
    std::unique_lock guard(mutex_);
    // The count is the total since construction, so notices that came before the call count too.
    return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                             [&] { return texts_.size() >= count; });
  }

 private:
  void Add(std::string text) {
    {
      std::lock_guard guard(mutex_);
      texts_.push_back(std::move(text));
    }
    changed_.notify_all();
  }
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> texts_;
};

}  // namespace korvane::testing
