// What the recording link callbacks record, which the link layer's fixture installs (a test
// that wants the provider's own installs those after it): each call as a line named after the
// provider's function it stands for ("GetCsta3Data(3,0)", "C3_Send_CSTA_ABRT_apdu(0)", ...);
// the receive also runs a test's action, on the thread it is called on.
#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "korvane/provider_link/link_callbacks.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

struct LinkSeamsRecorder {
  static std::vector<std::string> Calls();
  static void Clear();
  static void Record(std::string call);
  // Run inside GetCsta3Data with its arguments.
  static std::function<void(tapi::DWORD length, const unsigned char* data, tapi::DWORD s)>&
  OnGetCsta3Data();
  // The thread of the latest GetCsta3Data call, which the stub notes with
  // ReceivedOnThisThread.
  static std::thread::id GetCsta3DataThread();
  static void ReceivedOnThisThread();
};

// Records every call; a test program overrides what it runs for real.
class RecordingLinkCallbacks : public LinkCallbacks {
 public:
  bool Receive(tapi::DWORD length, const unsigned char* data, tapi::DWORD s) override;
  void CheckConsistency() override;
  void RequestAssociation(tapi::DWORD s) override;
  void AbortAssociation(tapi::DWORD s) override;
  void LinkUp(tapi::DWORD s) override;
  void ReestablishMonitoring() override;
  void ReestablishLinks() override;
  void ClearMonitors(tapi::DWORD s) override;

  static RecordingLinkCallbacks& Instance();

 protected:
  // The receive's thread note and test action, without the record.
  static void ReceiveUnrecorded(tapi::DWORD length, const unsigned char* data, tapi::DWORD s);
};

}  // namespace korvane::provider
