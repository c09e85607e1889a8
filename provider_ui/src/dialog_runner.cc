/*
 * Supplies the shared dialog runner, which opens the modal registry dialog for a station index and
 * answers a request for the property sheet with a trace line and a cancel.
 */
#include "korvane/provider_ui/dialog_runner.h"

#include "korvane/platform/trace.h"
#include "korvane/provider_ui/dlg_main_0l.h"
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
  int RunPropertySheet(QWidget*, int) override {
    platform::OutputDebugString("Xelt_3rd_UI: no property sheet in this build\n");
    return widgets::IDCANCEL;
  }
  void SavePropertySheet(QWidget*) override {}
};

}  // namespace

DialogRunner& DialogRunner::Real() {
  // Built at the first call; callers share it by reference and must not delete it.
  static RealDialogRunner runner;
  return runner;
}

}  // namespace korvane::provider_ui
