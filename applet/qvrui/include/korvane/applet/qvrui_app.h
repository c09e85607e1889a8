// CQVRUIApp, the applet's application object ("QVR", also the caption of its message
// boxes), and the Control Panel entry behind the exported CPlApplet: each call writes its
// trace line; CPL_DBLCLK and CPL_STARTWPARMS run the configuration sheet, after the
// first-run defaults. A host without a QApplication gets one for the sheet, which goes at
// CPL_EXIT. Exceptions never leave CPlApplet. User-interface thread only.
#pragma once

#include <QApplication>
#include <memory>

#include "korvane/cpl/cpl.h"

namespace korvane::configdb {
class CQVRConfig;
}

namespace korvane::applet {

class CQVRUIApp {
 public:
  static constexpr const char* m_pszAppName = "QVR";
  static constexpr int kIconId = 1000;

  CQVRUIApp();
  ~CQVRUIApp();
  CQVRUIApp(const CQVRUIApp&) = delete;
  CQVRUIApp& operator=(const CQVRUIApp&) = delete;

  // The library's one application object.
  static CQVRUIApp& Instance();

  // Installs the applet's texts, its message-box caption and its event writer (once).
  bool InitInstance();
  LONG CPlApplet(HWND hwndCPl, UINT uMsg, LPARAM lParam1, LPARAM lParam2);

 private:
  void EnsureApplication();
  void ReleaseApplication();

  bool initialised_ = false;
  std::unique_ptr<QApplication> ownApplication_;
};

// Applies the first-run defaults (first_run.h), then shows the sheet modally, owned by
// hwndCPl when that is one of this process's windows.
void RunConfigurationSheet(HWND hwndCPl);

}  // namespace korvane::applet
