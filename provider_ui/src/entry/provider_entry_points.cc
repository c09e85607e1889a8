// The provider-wide TUISPI entry points: configure, remove, and the generic dialog pair.
#include "korvane/provider_ui/dialog_runner.h"
#include "korvane/provider_ui/entry_points.h"
#include "korvane/provider_ui/ui_app.h"
#include "korvane/widgets/dialog_ids.h"

using namespace korvane::provider_ui;
namespace KT = korvane::tapi;

// C linkage keeps the exported name unmangled and default visibility keeps it in the symbol table,
// so it can be looked up by name.
#define KORVANE_TUISPI extern "C" [[gnu::visibility("default")]] KT::LONG

// Returns 0 after OK, after Cancel and after an exception, so the outcome shows only in the store
// and the trace.
KORVANE_TUISPI TUISPI_providerConfig(KT::TUISPIDLLCALLBACK lpfnUIDLLCallback, KT::HWND hwndOwner,
                                     KT::DWORD dwPermanentProviderID) {
  return Guarded("TUISPI_providerConfig", 0, [&] {
    UiTrace("TUISPI_providerConfig, dwPermanentProviderID = " +
            std::to_string(dwPermanentProviderID));
    CSettings& settings = EnterEntryPoint(lpfnUIDLLCallback, dwPermanentProviderID);
    // Null when the handle matches none of this process's top-level widgets; the dialog is then
    // given no owner.
    QWidget* owner = CTAPI_Quarn_UIApp::OwnerOf(hwndOwner);
    if (settings.Store().IsRegistryBacked()) {
      Dialogs().RunRegistryDialog(owner, 1);  // it saves by itself
    } else if (Dialogs().RunPropertySheet(owner, kAllLines) == korvane::widgets::IDOK) {
      Dialogs().SavePropertySheet(owner);
    }
    return KT::LONG{0};
  });
}

// Nothing to undo: the configuration stays for a later install.
KORVANE_TUISPI TUISPI_providerRemove(KT::TUISPIDLLCALLBACK, KT::HWND, KT::DWORD) { return 0; }

// Runs the prologue only, with the dialog instance handle as the store's object id where the other
// entry points pass the provider id.
KORVANE_TUISPI TUISPI_providerGenericDialog(KT::TUISPIDLLCALLBACK lpfnUIDLLCallback,
                                            KT::HTAPIDIALOGINSTANCE htDlgInst, KT::LPVOID,
                                            KT::DWORD, KT::HANDLE) {
  return Guarded("TUISPI_providerGenericDialog", 0, [&] {
    UiTrace("TUISPI_providerGenericDialog");
    EnterEntryPoint(lpfnUIDLLCallback, reinterpret_cast<KT::DWORD_PTR>(htDlgInst));
    return KT::LONG{0};
  });
}

// Accepts the data without reading it and answers 0.
KORVANE_TUISPI TUISPI_providerGenericDialogData(KT::HTAPIDIALOGINSTANCE, KT::LPVOID, KT::DWORD) {
  return 0;
}
