// The test definition of the extension library's monitor clear, apart from the other seams:
// programs that link the real one (the extension library bridge) leave this file out.
#include <string>

#include "korvane/provider_link/link_seams.h"
#include "link_seams_recorder.h"

namespace korvane::provider {

int fn_xlt_MonitorClear(tapi::DWORD s) {
  LinkSeamsRecorder::Record("fn_xlt_MonitorClear(" + std::to_string(s) + ")");
  return 0;
}

}  // namespace korvane::provider
