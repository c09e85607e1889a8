// What the link set-up's tests stand in for: the receive path (a test's action, by default
// none), the consistency check and the extension library's monitor clear record their call.
#include "korvane/provider_link/link_seams.h"
#include "link_seams_recorder.h"

namespace korvane::provider {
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

}  // namespace korvane::provider
