// The provider property sheet over the settings' store loaded from the test's database: a
// sheet with all its pages, run through the modal runner, a count of the store's
// notifications (one per save), and the registry values the sheet reads.
#pragma once

#include <QComboBox>
#include <functional>

#include "korvane/provider_ui/main_sheet.h"
#include "korvane/tapi/tspi.h"
#include "korvane/ui_testing/ui_controls.h"
#include "korvane/widgets/data_combo_box.h"
#include "pages_fixture.h"
#include "provider_key.h"

namespace korvane::testing {

inline int& SavesNotified() {
  static int saves = 0;
  return saves;
}

inline tapi::LONG CountingCallback(tapi::DWORD_PTR, tapi::DWORD, tapi::LPVOID, tapi::DWORD) {
  ++SavesNotified();
  return 0;
}

class SheetFixture : public PagesFixture {
 protected:
  SheetFixture() {
    SavesNotified() = 0;
    Store().m_pfnUIDLLCallback = &CountingCallback;
  }

  // Runs the sheet; `act` runs on the shown sheet, whose result is what it ended with, else
  // IDCANCEL.
  int RunSheet(provider_ui::CMainSheet& sheet, const std::function<void()>& act) {
    sheet.AddPages();
    runner.Then([&](widgets::Dialog& shown) {
      act();
      return ResultOr(shown, widgets::IDCANCEL);
    });
    return sheet.DoModal();
  }

  // Chooses the item of that data as the user does.
  static void Choose(QWidget* control, std::uint32_t data) {
    auto* combo = static_cast<widgets::CDataComboBox*>(control);
    const int index = combo->FindData(data);
    ASSERT_GE(index, 0) << data;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }

  static void Type(QWidget* control, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (auto* combo = qobject_cast<QComboBox*>(control)) edit = combo->lineEdit();
    edit->setText(text);
    emit edit->textEdited(text);
  }

  std::vector<QString> Texts() const {
    std::vector<QString> texts;
    for (const widgets::MessageBoxRequest& box : boxes.boxes()) texts.push_back(box.text);
    return texts;
  }
};

}  // namespace korvane::testing
