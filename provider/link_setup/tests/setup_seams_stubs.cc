// What the link set-up's tests stand in for: the receive path (a test's action, by default
// none), the consistency check and the extension library's monitor clear record their call;
// the request builders record theirs ("C3_Send_CSTA_Monitor_start(4711,0)") and hand out the
// next invoke id, as a builder that sent its unit does.
#include "korvane/provider_link/link_seams.h"
#include "korvane/provider_link/send_out.h"
#include "korvane/provider_link_setup/request_builders.h"
#include "link_seams_recorder.h"

namespace korvane::provider {
namespace {

tapi::DWORD Built(const std::string& name, const std::string& argument, tapi::DWORD s) {
  LinkSeamsRecorder::Record(name + "(" + argument + "," + std::to_string(s) + ")");
  return GetNextInvokeID();
}

}  // namespace

bool GetCsta3Data(tapi::DWORD length, const unsigned char* data, tapi::DWORD dwSwitchID) {
  LinkSeamsRecorder::ReceivedOnThisThread();
  if (auto& action = LinkSeamsRecorder::OnGetCsta3Data()) action(length, data, dwSwitchID);
  return true;
}

void GarbageCollection() { LinkSeamsRecorder::Record("GarbageCollection()"); }

int fn_xlt_MonitorClear(tapi::DWORD s) {
  LinkSeamsRecorder::Record("fn_xlt_MonitorClear(" + std::to_string(s) + ")");
  return 0;
}

tapi::DWORD C3_Send_CSTA_Escape_MAINT(std::uint16_t repetitionTime, tapi::DWORD s) {
  return Built("C3_Send_CSTA_Escape_MAINT", std::to_string(repetitionTime), s);
}
tapi::DWORD C3_Send_CSTA_Monitor_start(const char* device, const MonitorFilterRecord&,
                                       tapi::DWORD s) {
  return Built("C3_Send_CSTA_Monitor_start", device, s);
}
tapi::DWORD C3_Send_CSTA_change_MonitorFilter(const OctetField<8>&,
                                              const MonitorFilterRecord& filter, tapi::DWORD s) {
  return Built("C3_Send_CSTA_change_MonitorFilter", std::to_string(filter[3]), s);
}
tapi::DWORD C3_Send_CSTA_Snapshot_device(const char* device, tapi::DWORD s) {
  return Built("C3_Send_CSTA_Snapshot_device", device, s);
}
tapi::DWORD C3_Send_CSTA_getPhysicalDeviceInformation(const char* device, tapi::DWORD s) {
  return Built("C3_Send_CSTA_getPhysicalDeviceInformation", device, s);
}
tapi::DWORD C3_Send_CSTA_getDoNotDisturb(const char* device, tapi::DWORD s) {
  return Built("C3_Send_CSTA_getDoNotDisturb", device, s);
}
tapi::DWORD C3_Send_CSTA_getForwarding(const char* device, tapi::DWORD s) {
  return Built("C3_Send_CSTA_getForwarding", device, s);
}
tapi::DWORD C3_Send_CSTA_getMessageWaitingIndicator(const char* device, tapi::DWORD s) {
  return Built("C3_Send_CSTA_getMessageWaitingIndicator", device, s);
}

}  // namespace korvane::provider
