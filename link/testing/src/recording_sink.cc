/*
 * Turns connection events into text entries with a copy of their bytes. The event methods build
 * the text and hand it to Add, which stores the entry under the mutex and then runs the test's
 * callback on the same thread. The accessors take the same mutex and return copies or a count, so
 * a test can look while events still arrive.
 */
#include "korvane/link_testing/recording_sink.h"

#include <cstdio>

namespace korvane::testing {

namespace {
// The cast prints a negative result as its bit pattern, without prefix or leading zeros; S_OK
// becomes "0".
std::string Hex(platform::HRESULT value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
  return text;
}
}  // namespace

platform::HRESULT RecordingSink::QueryInterface(const platform::IID& iid, void** object) {
  if (iid == platform::IID_IUnknown || iid == link::IID_IAsn1ConnectionEvent) {
    *object = static_cast<link::IAsn1ConnectionEvent*>(this);
    AddRef();
    return platform::S_OK;
  }
  *object = nullptr;
  return platform::E_NOINTERFACE;
}

platform::HRESULT RecordingSink::Connect() { return Add("Connect"); }

// The cause is written in decimal, unlike the results in Send and Error.
platform::HRESULT RecordingSink::Disconnect(HRESULT cause) {
  return Add("Disconnect(" + std::to_string(cause) + ")");
}

platform::HRESULT RecordingSink::Send(HRESULT result, std::uint32_t id) {
  return Add("Send(" + Hex(result) + "," + std::to_string(id) + ")");
}

platform::HRESULT RecordingSink::Receive(HRESULT, unsigned char* data, std::int32_t size) {
  return Add("Receive(" + std::to_string(size) + ")", data, size);
}

platform::HRESULT RecordingSink::Error(HRESULT code) { return Add("Error(" + Hex(code) + ")"); }

platform::HRESULT RecordingSink::Phase2Login(platform::BSTR, platform::BSTR, platform::DATE,
                                             platform::DATE) {
  return Add("Phase2Login");
}

platform::HRESULT RecordingSink::RawTxBuffer(unsigned char* data, std::int32_t size) {
  return Add("RawTx(" + std::to_string(size) + ")", data, size);
}

platform::HRESULT RecordingSink::RawRxBuffer(unsigned char* data, std::int32_t size) {
  return Add("RawRx(" + std::to_string(size) + ")", data, size);
}

std::vector<RecordingSink::Event> RecordingSink::Events() const {
  std::lock_guard guard(mutex_);
  return events_;
}

// Works on the copy Events returns, so the mutex is not held while the texts are gathered.
std::vector<std::string> RecordingSink::Texts() const {
  std::vector<std::string> texts;
  for (const Event& event : Events()) texts.push_back(event.text);
  return texts;
}

std::size_t RecordingSink::Count() const {
  std::lock_guard guard(mutex_);
  return events_.size();
}

platform::HRESULT RecordingSink::Add(std::string text, const unsigned char* data,
                                     std::int32_t size) {
  {
    std::lock_guard guard(mutex_);
    std::vector<std::uint8_t> bytes;
    if (data != nullptr) bytes.assign(data, data + size);
    events_.push_back({text, std::this_thread::get_id(), std::move(bytes)});
  }
  // Runs after the lock is released, so the callback may call Events, Texts or Count without a
  // deadlock on mutex_.
  if (onEvent) onEvent(text);
  return platform::S_OK;
}

}  // namespace korvane::testing
