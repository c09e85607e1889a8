// The recording stubs of the functions of link_seams.h but fn_xlt_MonitorClear
// (monitor_clear_recorder.cc), for programs that link none of the real ones.
#include "korvane/provider_link/link_seams.h"
#include "link_seams_recorder.h"

namespace korvane::provider {
namespace {

// The recorder's own helper of this form is local to its source file, so it is repeated here; both
// must build the same text, as in "SendAssociationRequest(4)".
std::string Call(const char* name, tapi::DWORD value) {
  return std::string(name) + "(" + std::to_string(value) + ")";
}

}  // namespace

bool GetCsta3Data(tapi::DWORD length, const unsigned char* data, tapi::DWORD dwSwitchID) {
  LinkSeamsRecorder::ReceivedOnThisThread();
  LinkSeamsRecorder::Record("GetCsta3Data(" + std::to_string(length) + "," +
                            std::to_string(dwSwitchID) + ")");
  // Runs after the line is recorded and on the calling thread, so an action that blocks also holds
  // up whoever delivered the unit.
  if (auto& action = LinkSeamsRecorder::OnGetCsta3Data()) action(length, data, dwSwitchID);
  return true;
}

// Functions without an argument keep the empty parentheses, so tests can compare these lines in
// the same form as the others.
void GarbageCollection() { LinkSeamsRecorder::Record("GarbageCollection()"); }
void SendAssociationRequest(tapi::DWORD s) {
  LinkSeamsRecorder::Record(Call("SendAssociationRequest", s));
}
void C3_Send_CSTA_ABRT_apdu(tapi::DWORD s) {
  LinkSeamsRecorder::Record(Call("C3_Send_CSTA_ABRT_apdu", s));
}
void Fire_STATE_CONNECTED(tapi::DWORD s) {
  LinkSeamsRecorder::Record(Call("Fire_STATE_CONNECTED", s));
}
void Reestablish_All_Monitoring() { LinkSeamsRecorder::Record("Reestablish_All_Monitoring()"); }
void Reestablish_All_CSTA_Links() { LinkSeamsRecorder::Record("Reestablish_All_CSTA_Links()"); }

}  // namespace korvane::provider
