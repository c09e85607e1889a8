/*
 * Answers the Control Panel's messages for a single applet and opens the configuration sheet on a
 * double click. CPlApplet traces each call and runs InitInstance before it looks at the message,
 * so strings and the event writer are in place for whichever message comes first. A QApplication
 * is made just before the sheet is shown, unless the host process already has one. It is kept
 * until CPL_EXIT, so the sheet can be opened several times.
 */
#include "korvane/applet/qvrui_app.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "korvane/applet/applet_strings.h"
#include "korvane/applet/first_run.h"
#include "korvane/applet/qvr_sheet.h"
#include "korvane/dispatcher/service_event.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/dispatcher_config/service_event_writer.h"
#include "korvane/platform/trace.h"
#include "korvane/widgets/message_boxes.h"

namespace korvane::applet {
namespace {

constexpr const char* kTracePrefix = "CQVRUIApp::CPlApplet(): ";

void Trace(const std::string& text) { platform::OutputDebugString(kTracePrefix + text); }

std::string Hex(std::uintptr_t value) {
  // Room for "0x", the 16 digits of a 64-bit value and the closing zero, 19 characters in all. 255
  // is written as 0xFF.
  char text[24];
  std::snprintf(text, sizeof text, "0x%" PRIXPTR, value);
  return text;
}

// The window hwndCPl names when it is a live top-level window of this process.
QWidget* OwnerWindow(HWND hwndCPl) {
  if (hwndCPl == nullptr) return nullptr;
  // The handle is only compared, never dereferenced, because it may belong to another process. It
  // may be a widget pointer or a native window ID. Without a match the sheet opens with no owner.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (static_cast<void*>(window) == hwndCPl ||
        reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window->winId())) == hwndCPl) {
      return window;
    }
  }
  return nullptr;
}

}  // namespace

CQVRUIApp::CQVRUIApp() {
  Trace("AFX_HELP_TYPE m_eHelpType=0x0\n");  // help through the browser, not a help file
}

CQVRUIApp::~CQVRUIApp() = default;

CQVRUIApp& CQVRUIApp::Instance() {
  // Never destroyed: Qt may be gone by the time static objects are.
  static CQVRUIApp* const app = new CQVRUIApp;
  return *app;
}

bool CQVRUIApp::InitInstance() {
  // CPlApplet calls this for each message, and the set-up is done the first time.
  if (initialised_) return true;
  initialised_ = true;
  widgets::SetModuleStringTable(&AppletStringTable());
  widgets::SetMessageBoxCaption(QString::fromLatin1(m_pszAppName));
  configdb::SetServiceEventWriter(&dispatcher::LogServiceEvent);
  return true;
}

void CQVRUIApp::EnsureApplication() {
  // A process can have only one QApplication, so one that the host has made is used as it is.
  if (QApplication::instance() != nullptr) return;
  // QApplication keeps references to argc and argv for as long as it lives, so they must not be
  // locals on the stack.
  static int argc = 1;
  static char name[] = "QVR";
  static char* argv[] = {name, nullptr};
  ownApplication_ = std::make_unique<QApplication>(argc, argv);
}

// Destroys only an application made by EnsureApplication; with a host's own, the pointer is empty
// and nothing happens.
void CQVRUIApp::ReleaseApplication() { ownApplication_.reset(); }

LONG CQVRUIApp::CPlApplet(HWND hwndCPl, UINT uMsg, LPARAM lParam1, LPARAM lParam2) {
  Trace("hwndCPl=" + Hex(reinterpret_cast<std::uintptr_t>(hwndCPl)) + ", uMsg=" + Hex(uMsg) +
        ", lParam1=" + Hex(static_cast<std::uintptr_t>(lParam1)) +
        ", lParam2=" + Hex(static_cast<std::uintptr_t>(lParam2)) + "\n");
  InitInstance();
  switch (uMsg) {
    case CPL_INIT:
      Trace("CPL_INIT \n");
      // A non-zero answer lets the Control Panel go on; zero would make it drop the applet.
      return 1;
    case CPL_GETCOUNT:
      Trace("CPL_GETCOUNT \n");
      return 1;
    case CPL_INQUIRE:
      Trace("CPL_INQUIRE \n");
      if (auto* info = reinterpret_cast<CPLINFO*>(lParam2); info != nullptr) {
        // These are resource IDs, which the Control Panel uses to load the icon and texts itself.
        info->idIcon = kIconId;
        info->idName = kStrName;
        info->idInfo = kStrInfo;
      }
      return 0;
    case CPL_DBLCLK:
    case CPL_STARTWPARMS:
      Trace("CPL_DBLCLK / CPL_STARTWPARMS \n");
      // Has to come first, since no widget can be created without a QApplication.
      EnsureApplication();
      RunConfigurationSheet(hwndCPl);
      return 0;
    case CPL_STOP:
      Trace("CPL_STOP \n");
      return 0;
    case CPL_EXIT:
      Trace("CPL_EXIT \n");
      ReleaseApplication();
      return 0;
    case CPL_NEWINQUIRE:
      Trace("CPL_NEWINQUIRE \n");
      return 1;  // the shell asks CPL_INQUIRE instead
    default:
      Trace("default \n");
      return 1;
  }
}

// Blocks until the sheet is closed. Does nothing when there is no configuration object. The
// first-run defaults are applied before the sheet is built, so its pages start from them.
void RunConfigurationSheet(HWND hwndCPl) {
  configdb::CQVRConfig* config = configdb::CQVRConfig::GetInstance();
  if (config == nullptr) return;
  ApplyFirstRunDefaults(*config);
  CQVRSheet sheet(*config, OwnerWindow(hwndCPl));
  sheet.DoModal();
}

}  // namespace korvane::applet
