// Data exchange both ways, and the framework's checks with their prompts.
#include <gtest/gtest.h>

#include "korvane/ui_testing/ui_answerers.h"
#include "test_dialog.h"

namespace korvane::widgets {
namespace {

using testing::FixedLanguage;
using testing::RecordingMessageBoxes;

TEST(DataExchangeTest, MembersGoToTheControlsAndComeBack) {
  NodeDialog dialog;
  ASSERT_TRUE(dialog.UpdateData(false));
  EXPECT_EQ(dialog.Edit(NodeDialog::kNodeId).text(), "7");
  EXPECT_EQ(dialog.Edit(NodeDialog::kPort).text(), "8001");
  EXPECT_EQ(dialog.Edit(NodeDialog::kName).text(), "north");
  EXPECT_EQ(dialog.Edit(NodeDialog::kOffset).text(), "-3");
  EXPECT_EQ(dialog.Edit(NodeDialog::kName).maxLength(), 16) << "loading limits the typing";

  // The inputs sit at the edges of what is accepted: spaces around a number, a leading plus sign
  // with the highest port, and the lowest 32-bit integer.
  dialog.Edit(NodeDialog::kNodeId).setText(" 42 ");
  dialog.Edit(NodeDialog::kPort).setText("+65535");
  // The limit counts characters: this text has 16 but takes 19 bytes in UTF-8, so counting bytes
  // would refuse it.
  dialog.Edit(NodeDialog::kName).setText(QString::fromUtf8("Größenänderung!!"));
  dialog.Edit(NodeDialog::kOffset).setText("-2147483648");
  // Set up before the exchange, so that an unwanted prompt would be recorded and show up in the
  // next check.
  RecordingMessageBoxes boxes;
  ASSERT_TRUE(dialog.UpdateData(true));
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(dialog.nodeId, 42u);
  EXPECT_EQ(dialog.port, 65535u);
  EXPECT_EQ(dialog.name, "Größenänderung!!") << "16 characters, more bytes";
  EXPECT_EQ(dialog.offset, -2147483648);
}

TEST(DataExchangeTest, AFailedCheckPromptsFocusesTheControlAndStopsTheExchange) {
  // Several inputs miss by one step: 4294967296 is one above the largest unsigned 32-bit number,
  // 2147483648 one above the largest signed one, and "seventeen letters" has 17 characters where
  // 16 are allowed. "+-1" makes sure that only one sign is read.
  const struct {
    int id;
    const char* text;
    const char* prompt;
  } cases[] = {
      {NodeDialog::kNodeId, "12a", "Please enter a positive integer."},
      {NodeDialog::kNodeId, "-1", "Please enter a positive integer."},
      {NodeDialog::kNodeId, "4294967296", "Please enter a positive integer."},
      {NodeDialog::kNodeId, "+-1", "Please enter a positive integer."},
      {NodeDialog::kPort, "80", "Please enter an integer between 1024 and 65535."},
      {NodeDialog::kName, "seventeen letters", "Please enter no more than 16 characters."},
      {NodeDialog::kOffset, "1.5", "Please enter an integer."},
      {NodeDialog::kOffset, "", "Please enter an integer."},
      {NodeDialog::kOffset, "2147483648", "Please enter an integer."},
  };
  for (const auto& c : cases) {
    // A new dialog for each case brings back the starting values, among them the offset of -3 that
    // is checked at the end.
    NodeDialog dialog;
    dialog.UpdateData(false);
    // Loading limited the name to 16 characters, and setText cuts to that limit; without the
    // higher limit the 17 characters would never reach the check.
    dialog.Edit(c.id).setMaxLength(100);
    dialog.Edit(c.id).setText(c.text);
    // A valid 9 waits in the offset control, which is read last. If the exchange went on after a
    // failure, the member would turn from -3 into 9.
    dialog.Edit(NodeDialog::kOffset).setText(c.id == NodeDialog::kOffset ? c.text : "9");
    RecordingMessageBoxes boxes;
    SetMessageBoxCaption("TSP");
    EXPECT_FALSE(dialog.UpdateData(true)) << c.text;
    // The caption is shared by later boxes, so it is reset before the ASSERT below, which can
    // leave the test early.
    SetMessageBoxCaption("");
    ASSERT_EQ(boxes.boxes().size(), 1u) << c.text;
    EXPECT_EQ(boxes.boxes()[0].text, c.prompt);
    EXPECT_EQ(boxes.boxes()[0].caption, "TSP");
    EXPECT_EQ(boxes.boxes()[0].icon, MessageBoxIcon::Warning);
    // The dialog's own focusWidget() is asked because it is set even while the window is not shown
    // or active.
    EXPECT_EQ(dialog.focusWidget(), &dialog.Edit(c.id)) << c.text;
    // The whole input is selected, so the user's next typing replaces it.
    EXPECT_EQ(dialog.Edit(c.id).selectedText(), c.text);
    EXPECT_EQ(dialog.offset, -3) << "nothing after the failed check is read: " << c.text;
  }
}

TEST(DataExchangeTest, PromptsFollowTheUiLanguage) {
  // Lives to the end of the test, so both the dialog and its prompt are made in German.
  FixedLanguage german(Language::German);
  NodeDialog dialog;
  dialog.UpdateData(false);
  dialog.Edit(NodeDialog::kPort).setText("80");
  RecordingMessageBoxes boxes;
  EXPECT_FALSE(dialog.UpdateData(true));
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Bitte geben Sie eine ganze Zahl zwischen 1024 und 65535 ein.");
}

}  // namespace
}  // namespace korvane::widgets
