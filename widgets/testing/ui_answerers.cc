#include "korvane/ui_testing/ui_answerers.h"

namespace korvane::testing {

int RecordingMessageBoxes::Show(const widgets::MessageBoxRequest& request) {
  boxes_.push_back(request);
  if (answers_.empty()) return request.DefaultId();
  const int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

std::optional<QString> RecordingFileDialogs::Run(const widgets::FileDialogRequest& request) {
  dialogs_.push_back(request);
  if (nextAnswer_ >= answers_.size()) return std::nullopt;
  return answers_[nextAnswer_++];
}

}  // namespace korvane::testing
