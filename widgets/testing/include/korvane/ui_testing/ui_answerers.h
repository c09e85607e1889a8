// Answerers that stand in for the user at the seams of the user interfaces. Each puts
// itself in place while it lives and records what the code asked.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <deque>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "korvane/widgets/file_dialogs.h"
#include "korvane/widgets/language.h"
#include "korvane/widgets/message_boxes.h"
#include "korvane/widgets/process_launcher.h"

namespace korvane::widgets {

// How tests name a language in their output.
inline void PrintTo(Language language, std::ostream* out) {
  *out << (language == Language::German ? "German" : "English");
}

}  // namespace korvane::widgets

namespace korvane::testing {

// A table of the two user-interface languages for INSTANTIATE_TEST_SUITE_P, its cases named
// "en" and "de": INSTANTIATE_TEST_SUITE_P(Languages, T, BothLanguages(), LanguageCaseName).
inline auto BothLanguages() {
  return ::testing::Values(widgets::Language::English, widgets::Language::German);
}
inline std::string LanguageCaseName(const ::testing::TestParamInfo<widgets::Language>& info) {
  return info.param == widgets::Language::German ? "de" : "en";
}

// Where a window stands for the window manager: the window it is transient for (null: none
// of the program's) and whether it stays on top of all others.
struct Placement {
  QWidget* transientFor = nullptr;
  bool topmost = false;
};
Placement PlacementOf(QWidget& window);
// Expects `window` transient for the window of `opener` and topmost when that one is;
// nothing when there is no opener. `what` names the window in a failure.
void ExpectOwnedBy(QWidget& window, QWidget* opener, const QString& what);

// Each box is recorded and answered with the next queued answer, else its default button.
// Each is expected to stand as the real one would over its opener: the dialog that the
// ScriptedModalRunner runs now, else the box's owner.
class RecordingMessageBoxes final : public widgets::MessageBoxes {
 public:
  RecordingMessageBoxes() : scoped_(*this) {}
  void Answer(int id) { answers_.push_back(id); }
  const std::vector<widgets::MessageBoxRequest>& boxes() const { return boxes_; }
  // Where each box would have stood, built as the real one is.
  const std::vector<Placement>& placements() const { return placements_; }

  int Show(const widgets::MessageBoxRequest& request) override;

 private:
  std::deque<int> answers_;
  std::vector<widgets::MessageBoxRequest> boxes_;
  std::vector<Placement> placements_;
  widgets::Seam<widgets::MessageBoxes>::Scoped scoped_;
};

// Each dialog is recorded and answered with the next queued path, else cancelled.
class RecordingFileDialogs final : public widgets::FileDialogs {
 public:
  RecordingFileDialogs() : scoped_(*this) {}
  void Answer(std::optional<QString> path) { answers_.push_back(std::move(path)); }
  const std::vector<widgets::FileDialogRequest>& dialogs() const { return dialogs_; }

  std::optional<QString> Run(const widgets::FileDialogRequest& request) override;

 private:
  std::vector<std::optional<QString>> answers_;
  std::size_t nextAnswer_ = 0;
  std::vector<widgets::FileDialogRequest> dialogs_;
  widgets::Seam<widgets::FileDialogs>::Scoped scoped_;
};

// Records each program start and reports it started.
class RecordingProcessLauncher final : public widgets::ProcessLauncher {
 public:
  RecordingProcessLauncher() : scoped_(*this) {}
  const std::vector<std::vector<std::string>>& launches() const { return launches_; }

  bool Launch(const std::vector<std::string>& argv) override {
    launches_.push_back(argv);
    return true;
  }

 private:
  std::vector<std::vector<std::string>> launches_;
  widgets::Seam<widgets::ProcessLauncher>::Scoped scoped_;
};

// A user-interface language and a system default language id of the test's choice.
class FixedLanguage final : public widgets::UiLanguageSource, public widgets::SystemLanguageSource {
 public:
  explicit FixedLanguage(widgets::Language language)
      : FixedLanguage(language, language == widgets::Language::German ? 1031 : 1033) {}
  FixedLanguage(widgets::Language language, std::uint16_t langId)
      : language_(language), langId_(langId), ui_(*this), system_(*this) {}

  widgets::Language UiLanguage() override { return language_; }
  std::uint16_t SystemDefaultLangId() override { return langId_; }

 private:
  widgets::Language language_;
  std::uint16_t langId_;
  widgets::Seam<widgets::UiLanguageSource>::Scoped ui_;
  widgets::Seam<widgets::SystemLanguageSource>::Scoped system_;
};

}  // namespace korvane::testing
