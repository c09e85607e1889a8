/*
 * Provides the QApplication that the dialogs need and turns an owner handle back into a widget. An
 * application that the host process already has is kept, so EnsureApplication can run at every
 * entry point.
 */
#include "korvane/provider_ui/ui_app.h"

#include <QApplication>

#include "korvane/provider_ui/ui_strings.h"

namespace korvane::provider_ui {

void CTAPI_Quarn_UIApp::EnsureApplication() {
  if (QApplication::instance() == nullptr) {
    // Qt keeps references to both for the application's life.
    static int argc = 1;
    static char name[] = "Xelt_3rd_UI";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  InstallProviderUiStrings();
}

QWidget* CTAPI_Quarn_UIApp::OwnerOf(tapi::HWND owner) {
  if (owner == nullptr) return nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    // The handle is only compared with widget addresses and not dereferenced.
    if (reinterpret_cast<tapi::HWND>(widget) == owner) return widget;
  }
  return nullptr;
}

}  // namespace korvane::provider_ui
