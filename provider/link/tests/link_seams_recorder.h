// What the test definitions of the functions of link_seams.h record (link_seams_stubs.cc for
// programs without the real ones; fn_xlt_MonitorClear apart in monitor_clear_recorder.cc, for
// programs that link the extension library bridge): each call as a line
// ("GetCsta3Data(3,0)", "C3_Send_CSTA_ABRT_apdu(0)", ...); GetCsta3Data also runs a test's
// action, on the thread it is called on.
#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

struct LinkSeamsRecorder {
  static std::vector<std::string> Calls();
  static void Clear();
  static void Record(std::string call);
  // Run inside GetCsta3Data with its arguments.
  static std::function<void(tapi::DWORD length, const unsigned char* data, tapi::DWORD s)>&
  OnGetCsta3Data();
  // The thread of the latest GetCsta3Data call, which the stub notes with
  // ReceivedOnThisThread.
  static std::thread::id GetCsta3DataThread();
  static void ReceivedOnThisThread();
};

}  // namespace korvane::provider
