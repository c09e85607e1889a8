// The link callbacks of the link set-up's tests: the set-up's own functions for the
// association and re-establishment; the receive path stands in (a test's action, by default
// none, unrecorded), the consistency check and the monitor clear are recorded.
#pragma once

#include "link_seams_recorder.h"

namespace korvane::provider {

class SetupLinkCallbacks final : public RecordingLinkCallbacks {
 public:
  bool Receive(tapi::DWORD length, const unsigned char* data, tapi::DWORD s) override;
  void RequestAssociation(tapi::DWORD s) override;
  void AbortAssociation(tapi::DWORD s) override;
  void LinkUp(tapi::DWORD s) override;
  void ReestablishMonitoring() override;
  void ReestablishLinks() override;

  // Installs the one instance.
  static void Install();
};

}  // namespace korvane::provider
