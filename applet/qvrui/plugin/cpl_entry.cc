// The applet's one entry point. No exception leaves it: the host is C.
#include "korvane/applet/qvrui_app.h"
#include "korvane/cpl/cpl.h"
#include "korvane/platform/trace.h"

using korvane::applet::HWND;
using korvane::applet::LONG;
using korvane::applet::LPARAM;
using korvane::applet::UINT;

extern "C" __attribute__((visibility("default"))) LONG CPlApplet(HWND hwndCPl, UINT uMsg,
                                                                 LPARAM lParam1, LPARAM lParam2) {
  try {
    return korvane::applet::CQVRUIApp::Instance().CPlApplet(hwndCPl, uMsg, lParam1, lParam2);
  } catch (const std::exception& e) {
    korvane::platform::OutputDebugString(std::string("CQVRUIApp::CPlApplet(): ") + e.what() + "\n");
  } catch (...) {
    korvane::platform::OutputDebugString("CQVRUIApp::CPlApplet(): unknown exception\n");
  }
  return 0;
}
