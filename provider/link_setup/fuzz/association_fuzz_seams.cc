// What the link set-up needs of the rest of the provider, doing nothing: the fuzz target
// only reads association responses.
#include "korvane/provider_link/link_seams.h"
#include "korvane/provider_link_setup/request_builders.h"

namespace korvane::provider {

bool GetCsta3Data(tapi::DWORD, const unsigned char*, tapi::DWORD) { return true; }
void GarbageCollection() {}
int fn_xlt_MonitorClear(tapi::DWORD) { return 0; }
tapi::DWORD C3_Send_CSTA_Escape_MAINT(std::uint16_t, tapi::DWORD) { return 0; }
tapi::DWORD C3_Send_CSTA_Monitor_start(const char*, const MonitorFilterRecord&, tapi::DWORD) {
  return 0;
}
tapi::DWORD C3_Send_CSTA_change_MonitorFilter(const OctetField<8>&, const MonitorFilterRecord&,
                                              tapi::DWORD) {
  return 0;
}
tapi::DWORD C3_Send_CSTA_Snapshot_device(const char*, tapi::DWORD) { return 0; }
tapi::DWORD C3_Send_CSTA_getPhysicalDeviceInformation(const char*, tapi::DWORD) { return 0; }
tapi::DWORD C3_Send_CSTA_getDoNotDisturb(const char*, tapi::DWORD) { return 0; }
tapi::DWORD C3_Send_CSTA_getForwarding(const char*, tapi::DWORD) { return 0; }
tapi::DWORD C3_Send_CSTA_getMessageWaitingIndicator(const char*, tapi::DWORD) { return 0; }

}  // namespace korvane::provider
