// The test service provider (korvane_tapi_test_provider): a TSPI library that
// records every call made into it and can be told to fail any entry point,
// complete requests inside the call, later on its own worker thread or not at
// all, and send any line or phone event, also under its own lock.
//
// Tests reach it through KorvaneTestProviderControl(), exported by the library
// (dlsym on the handle the host loaded). A process that cannot call it (the
// tapihost program) configures it through the environment variable
// KORVANE_TEST_PROVIDER, read at load and at every providerEnumDevices:
//   lines=N phones=N completion=later|inside|never fail=TSPI_name:0xCODE ui=PATH ...
// Without it: 2 lines, 1 phone, completion later, calls progress by themselves
// (make call: DIALING, RINGBACK, CONNECTED; drop and transfer: IDLE; hold:
// ONHOLD; unhold and answer: CONNECTED).
//
// Every entry point runs under one recursive lock, as a real provider's do.
// Safe from any thread.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "korvane/tapi/tspi.h"

namespace korvane::tapi::testing {

enum class Completion { kLater, kInside, kNever };

struct TestProviderConfig {
  DWORD lines = 2;
  DWORD phones = 1;
  Completion completion = Completion::kLater;
  bool progressCalls = true;
  std::map<std::string, LONG> failures;  // entry point name -> result
  bool newCallInsideMakeCall = false;    // LINE_NEWCALL of an extra call inside lineMakeCall
  bool badLineName = false;              // LINEDEVCAPS whose line name lies beyond dwUsedSize
  bool completeTwice = false;            // each completion delivered twice
  std::string uiLibrary;                 // TSPI_providerUIIdentify's name; empty: the test UI
};

class TestProviderControl {
 public:
  // Back to `config`, forgetting calls, devices and recorded entries.
  virtual void Reset(const TestProviderConfig& config) = 0;
  // Entry points in call order, "TSPI_name arg ...", and markers the provider
  // writes around its callbacks ("send LINE_CREATE", "returned LINE_CREATE").
  // An entry point called while one of the provider's callbacks runs on the
  // same thread is recorded with the prefix "REENTERED ".
  virtual std::vector<std::string> Calls() = 0;
  // A line event; no device sends it through the create procedure (LINE_CREATE,
  // LINE_REMOVE). With underLock the provider's lock is held around the callback.
  virtual void SendLineEvent(std::optional<DWORD> device, DWORD message, DWORD_PTR param1,
                             DWORD_PTR param2, DWORD_PTR param3, bool underLock) = 0;
  virtual void SendPhoneEvent(std::optional<DWORD> device, DWORD message, DWORD_PTR param1,
                              DWORD_PTR param2, DWORD_PTR param3, bool underLock) = 0;
  // An incoming call on an open line: LINE_NEWCALL, then OFFERING. Its index.
  virtual int OfferCall(DWORD device) = 0;
  virtual void SendCallState(int call, DWORD state, DWORD mode) = 0;
  // The handle the host wrote for the call's LINE_NEWCALL.
  virtual HTAPICALL HostHandleOf(int call) = 0;
  // Requests held back (completion never) and completing one of them.
  virtual std::vector<DRV_REQUESTID> HeldRequests() = 0;
  virtual void Complete(DRV_REQUESTID request, LONG result) = 0;
  // Waits until the worker thread has sent everything queued so far.
  virtual void DrainWorker() = 0;

 protected:
  ~TestProviderControl() = default;
};

}  // namespace korvane::tapi::testing

extern "C" korvane::tapi::testing::TestProviderControl* KorvaneTestProviderControl();
