/*
 * Connects the link layer to the provider: one callback object forwards received data, consistency
 * checks and association, link and monitoring requests to the functions that do the work, and it
 * is installed together with the configuration's switch lookups.
 */
#include "korvane/provider_receive/provider_interfaces.h"

#include "korvane/provider_extension/configuration_switch_lookups.h"
#include "korvane/provider_extension/extension_library.h"
#include "korvane/provider_link_setup/association.h"
#include "korvane/provider_link_setup/link_establishment.h"
#include "korvane/provider_link_setup/provider_login.h"
#include "korvane/provider_receive/consistency_check.h"
#include "korvane/provider_receive/get_csta3_data.h"

namespace korvane::provider {
namespace {

class Callbacks final : public LinkCallbacks {
 public:
  // The one callback with an answer: what GetCsta3Data returns goes back to the link layer
  // unchanged.
  bool Receive(tapi::DWORD length, const unsigned char* data, tapi::DWORD s) override {
    return GetCsta3Data(length, data, s);
  }
  void CheckConsistency() override { GarbageCollection(); }
  void RequestAssociation(tapi::DWORD s) override { SendAssociationRequest(s); }
  void AbortAssociation(tapi::DWORD s) override { C3_Send_CSTA_ABRT_apdu(s); }
  void LinkUp(tapi::DWORD s) override { Fire_STATE_CONNECTED(s); }
  void ReestablishMonitoring() override { Reestablish_All_Monitoring(); }
  void ReestablishLinks() override { Reestablish_All_CSTA_Links(); }
  void ClearMonitors(tapi::DWORD s) override { fn_xlt_MonitorClear(s); }
};

}  // namespace

// Built on the first call and kept until the program ends, so the installed pointer does not
// dangle while the program runs.
LinkCallbacks& ProviderLinkCallbacks() {
  static Callbacks callbacks;
  return callbacks;
}

void InstallProviderInterfaces() {
  InstallLinkCallbacks(&ProviderLinkCallbacks());
  InstallSwitchLookups(&ConfigurationSwitchLookups());
}

}  // namespace korvane::provider
