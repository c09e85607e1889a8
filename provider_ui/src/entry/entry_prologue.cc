// The prologue, message, guard and trace of the TUISPI entry points.
#include <exception>

#include "korvane/platform/trace.h"
#include "korvane/provider_ui/dialog_runner.h"
#include "korvane/provider_ui/entry_points.h"
#include "korvane/provider_ui/message_texts.h"
#include "korvane/provider_ui/ui_app.h"
#include "korvane/widgets/message_boxes.h"

namespace korvane::provider_ui {

// Puts the module in the state its dialogs need: the active flag, a QApplication with the UI
// strings, and the caller's callback and object id in the store. The lock covers only these two
// assignments and ends on return, so callers use the returned settings without it.
CSettings& EnterEntryPoint(tapi::TUISPIDLLCALLBACK callback, tapi::DWORD_PTR objectId) {
  provider::bConfigUIActive = 1;
  CTAPI_Quarn_UIApp::EnsureApplication();
  CSettings& settings = *CSettings::GetInstance();
  provider::CXeltReg& store = settings.Store();
  std::lock_guard lock(store.m_csLock);
  store.m_pfnUIDLLCallback = callback;
  store.m_dwObjectID = objectId;
  return settings;
}

void msgErrorNoOP(QWidget* owner) {
  widgets::MessageBox(owner, QString::fromUtf8(GetMessageText(16)),
                      QString::fromUtf8(GetMessageText(18)),
                      widgets::MB_OK | widgets::MB_SYSTEMMODAL);
}

void UiTrace(const std::string& text) {
  platform::OutputDebugString("Xelt_3rd_UI: " + text + "\n");
}

// Keeps exceptions from crossing the extern "C" boundary into the caller. One thrown by body is
// traced under the entry point's name and becomes the failure value.
tapi::LONG Guarded(const char* entryPoint, tapi::LONG failure,
                   const std::function<tapi::LONG()>& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    UiTrace(std::string(entryPoint) + ": exception: " + e.what());
  } catch (...) {
    UiTrace(std::string(entryPoint) + ": unknown exception");
  }
  return failure;
}

// A registry-backed store gets stationIndex, the property sheet gets preselectedStation. The
// dialog's result is not passed on.
void OpenDialogForStation(CSettings& settings, QWidget* owner, int stationIndex,
                          int preselectedStation) {
  if (settings.Store().IsRegistryBacked()) {
    Dialogs().RunRegistryDialog(owner, stationIndex);
  } else {
    Dialogs().RunPropertySheet(owner, preselectedStation);
  }
}

}  // namespace korvane::provider_ui
