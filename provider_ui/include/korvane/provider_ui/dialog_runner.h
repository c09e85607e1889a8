// How the entry points open their dialog for a station, through a seam: in registry mode
// the registry-mode dialog (CDlgMain0L), in database mode the provider property sheet, all
// of it or for one line, and the sheet's save after an OK. The real runner shows the
// registry dialog; the property sheet plugs in here when it exists (until then it shows
// nothing and answers IDCANCEL). Tests answer either.
// User-interface thread only.
#pragma once

#include <QWidget>

#include "korvane/widgets/seam.h"

namespace korvane::provider_ui {

// The property sheet's preselected line: none, all pages.
inline constexpr int kAllLines = 0;

class DialogRunner {
 public:
  virtual ~DialogRunner() = default;
  // CDlgMain0L for the station, run modally on the owner; its result.
  virtual int RunRegistryDialog(QWidget* owner, int stationIndex) = 0;
  // The property sheet (caption string 168) for the line, or all of it (kAllLines); its
  // result.
  virtual int RunPropertySheet(QWidget* owner, int preselectedStation) = 0;
  // The sheet's save after its OK: the question when something changed, the store's save.
  virtual void SavePropertySheet(QWidget* owner) = 0;
  static DialogRunner& Real();
};

inline DialogRunner& Dialogs() { return widgets::Seam<DialogRunner>::Get(); }

}  // namespace korvane::provider_ui
