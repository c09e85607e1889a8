/*
 * Runs the provider's two configuration dialogs modally. Each is built on the stack for one call,
 * told which station to show, and gone again when DoModal has returned its result.
 */
#include "korvane/provider_ui/dialog_runner.h"

#include "korvane/provider_ui/dlg_main_0l.h"
#include "korvane/provider_ui/main_sheet.h"
#include "korvane/provider_ui/ui_strings.h"
#include "korvane/widgets/dialog_ids.h"

namespace korvane::provider_ui {
namespace {

class RealDialogRunner final : public DialogRunner {
 public:
  int RunRegistryDialog(QWidget* owner, int stationIndex) override {
    CDlgMain0L dialog(owner);
    dialog.SetStationIndex(stationIndex);
    return dialog.DoModal();
  }
  int RunPropertySheet(QWidget* owner, int preselectedStation) override {
    CMainSheet sheet(IDS_SHEET_CAPTION, owner);
    // The line is handed over before AddPages, so it is known when the pages are made.
    if (preselectedStation != kAllLines) sheet.PreselectLine(preselectedStation);
    sheet.AddPages();
    return sheet.DoModal();
  }
  void SavePropertySheet(QWidget* owner) override { SaveMainSheet(owner); }
};

}  // namespace

// Built on the first call; every caller gets the same runner.
DialogRunner& DialogRunner::Real() {
  static RealDialogRunner runner;
  return runner;
}

}  // namespace korvane::provider_ui
