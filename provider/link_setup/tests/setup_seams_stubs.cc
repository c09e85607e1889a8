// What the link set-up's tests stand in for: the receive path (a test's action, by default
// none) and the consistency check record their call; the extension library's monitor clear
// is monitor_clear_recorder.cc of the link layer's tests.
#include "korvane/provider_link/link_seams.h"
#include "link_seams_recorder.h"

namespace korvane::provider {

bool GetCsta3Data(tapi::DWORD length, const unsigned char* data, tapi::DWORD dwSwitchID) {
  LinkSeamsRecorder::ReceivedOnThisThread();
  if (auto& action = LinkSeamsRecorder::OnGetCsta3Data()) action(length, data, dwSwitchID);
  return true;
}

void GarbageCollection() { LinkSeamsRecorder::Record("GarbageCollection()"); }

}  // namespace korvane::provider
