// What the link layer asks of the higher parts of the provider: the receive path and the
// consistency check, the association units and the link and monitor re-establishment, and
// the extension library's monitor clear. The provider's start installs the real ones
// (ProviderLinkCallbacks of the receive path); a program that installs none gets callbacks
// that do nothing.
#pragma once

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

class LinkCallbacks {
 public:
  virtual ~LinkCallbacks() = default;

  // Decodes and handles one received phase-III unit of the switch completely before it
  // returns; called with the provider lock held. False when the unit did not decode.
  virtual bool Receive(tapi::DWORD length, const unsigned char* data, tapi::DWORD dwSwitchID) = 0;
  // Pending invokes older than dwMaxInvokeTimeOut are failed (timer 1).
  virtual void CheckConsistency() = 0;

  // The association request of the switch with the login its node type calls for.
  virtual void RequestAssociation(tapi::DWORD dwSwitchID) = 0;
  // The association abort of the switch.
  virtual void AbortAssociation(tapi::DWORD dwSwitchID) = 0;
  // The switch's devices are told that the link is up again.
  virtual void LinkUp(tapi::DWORD dwSwitchID) = 0;
  // Heartbeats and device monitors of every switch that is up; provider lock held.
  virtual void ReestablishMonitoring() = 0;
  // The link set-up of every existing switch that is down.
  virtual void ReestablishLinks() = 0;

  // The extension library forgets the monitors of the switch.
  virtual void ClearMonitors(tapi::DWORD dwSwitchID) = 0;
};

// Installs the callbacks the link layer calls from then on; null installs the ones that do
// nothing. Installed before the link's threads start and kept alive while they run.
void InstallLinkCallbacks(LinkCallbacks* callbacks);
LinkCallbacks& InstalledLinkCallbacks();

}  // namespace korvane::provider
