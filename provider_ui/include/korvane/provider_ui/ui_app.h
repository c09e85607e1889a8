// CTAPI_Quarn_UIApp: what the library needs of the process before a dialog. The telephony
// host may have no Qt application of its own: the first entry call creates one, kept for the
// life of the process, and installs the library's strings. An owner handle from the host is
// used as a parent only when it is one of this process's top-level widgets; anything else
// gives no parent.
// User-interface thread only.
#pragma once

#include <QWidget>

#include "korvane/tapi/tapi.h"

namespace korvane::provider_ui {

class CTAPI_Quarn_UIApp {
 public:
  static void EnsureApplication();
  static QWidget* OwnerOf(tapi::HWND owner);
};

}  // namespace korvane::provider_ui
