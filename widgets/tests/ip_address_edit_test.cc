// The IP address control: its value, blank fields, typing and the field-changed notice.
#include "korvane/widgets/ip_address_edit.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace korvane::widgets {
namespace {

TEST(IpAddressEditTest, TheValueHasTheFirstFieldOnTopAndBlankFieldsAreZero) {
  IpAddressEdit edit;
  // Starts at 1 so that the zero below is seen to be written.
  std::uint32_t address = 1;
  EXPECT_TRUE(edit.IsBlank());
  // The result is the number of fields filled in, not a success flag.
  EXPECT_EQ(edit.GetAddress(&address), 0);
  EXPECT_EQ(address, 0u);
  // The bytes C0, A8, 00, 01 are 192.168.0.1.
  edit.SetAddress(0xC0A80001);
  EXPECT_EQ(edit.Field(0).text(), "192");
  EXPECT_EQ(edit.Field(3).text(), "1");
  EXPECT_EQ(edit.GetAddress(&address), 4);
  EXPECT_EQ(address, 0xC0A80001u);
  edit.Field(1).clear();
  // The second field's A8 becomes 00. The third field holds a typed-in 0 and still counts.
  EXPECT_EQ(edit.GetAddress(&address), 3);
  EXPECT_EQ(address, 0xC0000001u);
  edit.ClearAddress();
  EXPECT_TRUE(edit.IsBlank());
}

TEST(IpAddressEditTest, TypingMovesOnAndClampsAndEveryChangeIsTold) {
  IpAddressEdit edit;
  edit.show();
  QSignalSpy changes(&edit, &IpAddressEdit::fieldChanged);
  // The loop types into whichever field has the focus, so the first must have it now.
  edit.SetFieldFocus(0);
  // Each piece goes to the field that has the focus after the piece before it.
  for (const char* piece : {"10.", "1.", "2.", "300"}) QTest::keyClicks(edit.focusWidget(), piece);
  std::uint32_t address = 0;
  EXPECT_EQ(edit.GetAddress(&address), 4);
  // The bytes 0A, 01, 02, FF are 10.1.2.255.
  EXPECT_EQ(address, 0x0A0102FFu) << "300 became 255";
  // At least one notice for each field; the exact number is left open.
  ASSERT_GE(changes.count(), 4);
  EXPECT_EQ(changes.first().at(0).toInt(), 0);
  EXPECT_EQ(changes.last().at(0).toInt(), 3);

  edit.SetFieldFocus(3);
  edit.Field(3).clear();
  QTest::keyClick(&edit.Field(3), Qt::Key_Backspace);
  EXPECT_EQ(edit.focusWidget(), &edit.Field(2)) << "Backspace in an empty field goes back";
  edit.ClearAddress();
  edit.SetFieldFocus(0);
  // No dot is typed here, so the digits alone move the focus.
  QTest::keyClicks(&edit.Field(0), "123");
  EXPECT_EQ(edit.focusWidget(), &edit.Field(1)) << "a third digit goes on";
}

}  // namespace
}  // namespace korvane::widgets
