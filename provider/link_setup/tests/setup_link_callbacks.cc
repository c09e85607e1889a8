#include "setup_link_callbacks.h"

#include "korvane/provider_link_setup/association.h"
#include "korvane/provider_link_setup/link_establishment.h"
#include "korvane/provider_link_setup/provider_login.h"

namespace korvane::provider {

bool SetupLinkCallbacks::Receive(tapi::DWORD length, const unsigned char* data, tapi::DWORD s) {
  ReceiveUnrecorded(length, data, s);
  return true;
}

void SetupLinkCallbacks::RequestAssociation(tapi::DWORD s) { SendAssociationRequest(s); }
void SetupLinkCallbacks::AbortAssociation(tapi::DWORD s) { C3_Send_CSTA_ABRT_apdu(s); }
void SetupLinkCallbacks::LinkUp(tapi::DWORD s) { Fire_STATE_CONNECTED(s); }
void SetupLinkCallbacks::ReestablishMonitoring() { Reestablish_All_Monitoring(); }
void SetupLinkCallbacks::ReestablishLinks() { Reestablish_All_CSTA_Links(); }

// The static instance outlives every test, so the installed pointer stays valid; repeated calls
// install the same object.
void SetupLinkCallbacks::Install() {
  static SetupLinkCallbacks callbacks;
  InstallLinkCallbacks(&callbacks);
}

}  // namespace korvane::provider
