// Finding controls and taking screenshots in user-interface tests.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QString>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <string_view>

#include "korvane/widgets/dialog_ids.h"
#include "korvane/widgets/ip_address_edit.h"

namespace korvane::testing {

// The control with that resource id below `root`, as a T; null when there is none or it
// is no T.
template <class T>
T* FindControl(const QWidget& root, int id) {
  return dynamic_cast<T*>(widgets::FindControlById(root, id));
}

// Clicks the button with that id below `root` as a user does; a failed expectation when
// there is none.
inline void ClickButton(const QWidget& root, int id) {
  auto* button = FindControl<QAbstractButton>(root, id);
  if (button == nullptr) {
    ADD_FAILURE() << "no button " << id;
    return;
  }
  QTest::mouseClick(button, Qt::LeftButton);
}

// Types the dotted text into the address control from its first field as a user does, each
// piece into the field that has the focus after the piece before it.
inline void TypeIpAddress(widgets::IpAddressEdit& edit, const QString& dotted) {
  edit.SetFieldFocus(0);
  const QStringList pieces = dotted.split('.');
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    QWidget* field = edit.focusWidget() != nullptr ? edit.focusWidget() : &edit.Field(0);
    QTest::keyClicks(field, pieces[i] + (i + 1 < pieces.size() ? "." : ""));
  }
}

// Writes the widget as it looks now to <screenshots>/<test>/<name>-<en|de>.png, the
// language being the user-interface language and <test> the running test's full name;
// <screenshots> is the setting KORVANE_SCREENSHOT_DIR, else build/screenshots of the
// source tree. The file written, empty when writing failed.
std::filesystem::path SaveScreenshot(QWidget& widget, std::string_view name);
// The same for the whole screen as the display shows it, every window in its stacking
// order: for a test on a real desktop (desktop_session.h).
std::filesystem::path SaveScreenScreenshot(std::string_view name);

}  // namespace korvane::testing
