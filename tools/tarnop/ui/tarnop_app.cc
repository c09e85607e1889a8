#include "tarnop_app.h"

#include "korvane/widgets/string_table.h"
#include "tarnop_dlg.h"
#include "tarnop_strings.h"

namespace korvane::tarnop {

CTarnopApp::CTarnopApp(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {
  widgets::SetModuleStringTable(&TarnopStrings());
}

CTarnopApp::~CTarnopApp() { widgets::SetModuleStringTable(nullptr); }

bool CTarnopApp::InitInstance() {
  // Linux needs no socket start-up: the host lookup of the dialog is all the network use.
  CTarnopDlg dialog(arguments_);
  dialog.DoModal();
  return false;
}

}  // namespace korvane::tarnop
