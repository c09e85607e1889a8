// The seams' real implementations and what the requests say.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "korvane/ui_testing/ui_answerers.h"
#include "korvane/ui_testing/ui_controls.h"
#include "korvane/widgets/file_dialogs.h"
#include "korvane/widgets/message_boxes.h"

namespace korvane::widgets {
namespace {

// Checks message boxes at three levels, and the conversion of file filters. Flags are first
// decoded into a request without showing anything; then a real QMessageBox is opened and pressed
// from inside its own event loop; last, the application's boxes are caught by
// RecordingMessageBoxes, which supplies the answers and keeps the requests. The filter test only
// compares returned strings and needs no dialog.
TEST(MessageBoxesTest, FlagsGiveButtonsIconDefaultAndModality) {
  // The button type 0xE in the last row is none of the MB_ constants and falls back to a single OK
  // button.
  const struct {
    unsigned flags;
    MessageBoxButtons buttons;
    MessageBoxIcon icon;
    // The default is counted in button order, so MB_DEFBUTTON2 gives IDRETRY for Abort, Retry,
    // Ignore and IDNO for Yes, No.
    int defaultId;
    bool systemModal;
  } cases[] = {
      {MB_OK, MessageBoxButtons::Ok, MessageBoxIcon::None, IDOK, false},
      {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_SYSTEMMODAL, MessageBoxButtons::YesNo,
       MessageBoxIcon::Question, IDNO, true},
      {MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3, MessageBoxButtons::YesNoCancel,
       MessageBoxIcon::Warning, IDCANCEL, false},
      {MB_ABORTRETRYIGNORE | MB_ICONERROR | MB_DEFBUTTON2, MessageBoxButtons::AbortRetryIgnore,
       MessageBoxIcon::Error, IDRETRY, false},
      {MB_OKCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON3, MessageBoxButtons::OkCancel,
       MessageBoxIcon::Information, IDOK, false},  // no third button: the first is default
      {MB_RETRYCANCEL, MessageBoxButtons::RetryCancel, MessageBoxIcon::None, IDRETRY, false},
      {0xE, MessageBoxButtons::Ok, MessageBoxIcon::None, IDOK, false},
  };
  for (const auto& c : cases) {
    const auto request = MessageBoxRequest::FromFlags(nullptr, "t", "c", c.flags);
    EXPECT_EQ(request.buttons, c.buttons) << std::hex << c.flags;
    EXPECT_EQ(request.icon, c.icon) << std::hex << c.flags;
    EXPECT_EQ(request.DefaultId(), c.defaultId) << std::hex << c.flags;
    EXPECT_EQ(request.systemModal, c.systemModal) << std::hex << c.flags;
  }
}

// Runs the real box and acts on it from inside its own event loop.
int ShowRealBox(unsigned flags, std::function<void(QMessageBox&)> act) {
  // The timer must be set before MessageBox, which blocks until the box closes; it fires once the
  // box's event loop runs and the box is the active modal widget. `act` has to close the box, or
  // the call does not return.
  QTimer::singleShot(0, [act] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    act(*box);
  });
  return MessageBox(nullptr, "Save values?", "TSP", flags);
}

TEST(MessageBoxesTest, TheRealBoxAnswersWithTheIdOfThePressedButton) {
  testing::FixedLanguage german(Language::German);
  EXPECT_EQ(ShowRealBox(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                        [](QMessageBox& box) {
                          EXPECT_EQ(box.windowTitle(), "TSP");
                          EXPECT_EQ(box.text(), "Save values?");
                          EXPECT_EQ(box.icon(), QMessageBox::Question);
                          auto* no = testing::FindControl<QPushButton>(box, IDNO);
                          ASSERT_NE(no, nullptr);
                          EXPECT_EQ(no->text(), "&Nein");
                          EXPECT_EQ(box.defaultButton(), no);
                          EXPECT_EQ(testing::FindControl<QPushButton>(box, IDYES)->text(), "&Ja");
                          QTest::mouseClick(no, Qt::LeftButton);
                        }),
            IDNO);
  // Escape answers with Cancel's id where there is a Cancel button; a box with only OK answers
  // IDOK.
  EXPECT_EQ(
      ShowRealBox(MB_OKCANCEL, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }),
      IDCANCEL);
  EXPECT_EQ(ShowRealBox(MB_OK, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }),
            IDOK);
}

TEST(MessageBoxesTest, TheApplicationsBoxesCarryItsCaption) {
  testing::RecordingMessageBoxes boxes;
  boxes.Answer(IDNO);
  SetMessageBoxCaption("QVR");
  EXPECT_EQ(AppMessageBox("Restart?", MB_YESNO), IDNO);
  EXPECT_EQ(AppMessageBox("Done"), IDOK) << "unanswered: the default button";
  // The caption outlasts this test unless reset, and the reset stands before the ASSERT below
  // because that could leave the test early.
  SetMessageBoxCaption("");
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].caption, "QVR");
  EXPECT_EQ(boxes.boxes()[1].text, "Done");
}

TEST(FileDialogsTest, FiltersBecomeQtNameFiltersMatchingEitherCase) {
  // "*.*" turns into "*", so names without a dot match too, and the pattern in the description's
  // brackets is replaced by the converted one.
  EXPECT_EQ(QtNameFilters("All (*.*)|*.*|Text (*.txt)|*.TXT||"),
            QStringList({"All (*)", "Text (*.TXT *.txt)"}));
  // Each pattern is kept as written and then added in upper and lower case without repeats:
  // "*.csv" gives two forms, "*.Txt" three.
  EXPECT_EQ(QtNameFilters("Lines|*.csv;*.Txt||"),
            QStringList({"Lines (*.csv *.CSV *.Txt *.TXT *.txt)"}));
  EXPECT_TRUE(QtNameFilters("").isEmpty());
  EXPECT_TRUE(QtNameFilters("Broken").isEmpty());
}

}  // namespace
}  // namespace korvane::widgets
