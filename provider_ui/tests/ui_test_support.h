// What the dialog tests of the provider user interface share: a fresh settings object and
// registry store per case, the answerers, and typing and clicking by control id.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "korvane/provider_ui/settings.h"
#include "korvane/provider_ui/ui_strings.h"
#include "korvane/testing/case_name.h"
#include "korvane/ui_testing/scripted_modal_runner.h"
#include "korvane/ui_testing/ui_answerers.h"
#include "korvane/ui_testing/ui_controls.h"
#include "korvane/widgets/message_boxes.h"
#include "korvane/widgets/sheet_result.h"
#include "provider_key.h"

namespace korvane::testing {

inline void Click(QWidget& dialog, int id) {
  auto* button = FindControl<QPushButton>(dialog, id);
  ASSERT_NE(button, nullptr) << id;
  QTest::mouseClick(button, Qt::LeftButton);
}

// As the user does: the old text selected and typed over.
inline void Retype(QWidget& dialog, int id, const char* text) {
  auto* edit = FindControl<QLineEdit>(dialog, id);
  ASSERT_NE(edit, nullptr) << id;
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

inline QString TextOf(QWidget& dialog, int id) {
  auto* edit = FindControl<QLineEdit>(dialog, id);
  return edit != nullptr ? edit->text() : QString("<no edit %1>").arg(id);
}

// The texts of the boxes shown so far.
inline std::vector<QString> BoxTexts(const RecordingMessageBoxes& boxes) {
  std::vector<QString> texts;
  for (const auto& box : boxes.boxes()) texts.push_back(box.text);
  return texts;
}

inline QString UiText(unsigned id) { return provider_ui::LoadUiString(id); }

class ProviderUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    provider_ui::CSettings::ResetInstanceForTest();
    widgets::GetSheetResult() = widgets::CSheetResult();
    provider_ui::InstallProviderUiStrings();
    SelectRegistryMode();
  }
  void TearDown() override { provider_ui::CSettings::ResetInstanceForTest(); }

  RecordingMessageBoxes boxes;
  ScriptedModalRunner runner;
};

}  // namespace korvane::testing
