// The recording link class (recording_link/recording_link.h) as a test uses it: registered
// under CLSID_Asn1Connection in the test's root, its state reset, and the link's events
// fired into the sink the node set.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "korvane/link/asn1_connection.h"
#include "korvane/platform/com.h"
#include "recording_link/recording_link.h"

namespace korvane::testing {

class RecordingLink {
 public:
  using Octets = std::vector<std::uint8_t>;

  // Registers the class in the current root; false when the library cannot be reached.
  bool Register() {
    platform::InprocServerRegistration registration;
    registration.clsid = link::CLSID_Asn1Connection;
    registration.description = "Recording link";
    registration.module = KORVANE_RECORDING_LINK;
    if (platform::RegisterInprocServer(registration) != platform::S_OK) return false;
    // The same library the class is created from: loaded once for the process.
    void* module = ::dlopen(KORVANE_RECORDING_LINK, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return false;
    auto stateOf =
        reinterpret_cast<RecordingLinkStateFunction>(::dlsym(module, kRecordingLinkStateSymbol));
    if (stateOf == nullptr) return false;
    state_ = stateOf();
    *state_ = RecordingLinkState{};
    return true;
  }

  RecordingLinkState& state() { return *state_; }
  const std::vector<std::string>& calls() const { return state_->calls; }
  const std::vector<Octets>& sent() const { return state_->sent; }
  void FailRequests(platform::HRESULT result) { state_->requestResult = result; }

  // The events of the latest object with a sink; false when there is none.
  bool Connect() { return state_->sink != nullptr && (state_->sink->Connect(), true); }
  bool Receive(Octets octets) {
    return state_->sink != nullptr &&
           (state_->sink->Receive(platform::S_OK, octets.data(),
                                  static_cast<std::int32_t>(octets.size())),
            true);
  }
  // The link wrote the send with that request id.
  bool Sent(std::uint32_t requestId) {
    return state_->sink != nullptr && (state_->sink->Send(platform::S_OK, requestId), true);
  }
  bool Disconnect(platform::HRESULT cause) {
    return state_->sink != nullptr && (state_->sink->Disconnect(cause), true);
  }

 private:
  RecordingLinkState* state_ = nullptr;
};

}  // namespace korvane::testing
