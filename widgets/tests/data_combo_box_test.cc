// The data combo box: adding in the list's order, finding and selecting by number.
#include "korvane/widgets/data_combo_box.h"

#include <gtest/gtest.h>

#include "korvane/ui_testing/ui_answerers.h"
#include "korvane/widgets/string_table.h"

namespace korvane::widgets {
namespace {

QStringList Texts(const QComboBox& combo) {
  QStringList texts;
  for (int i = 0; i < combo.count(); ++i) texts << combo.itemText(i);
  return texts;
}

TEST(DataComboBoxTest, AnUnsortedListAppendsASortedOneInsertsInPlace) {
  CDataComboBox unsorted;
  EXPECT_EQ(unsorted.AddItem("COM2", 2), 0);
  EXPECT_EQ(unsorted.AddItem("com1", 1), 1);
  EXPECT_EQ(unsorted.AddItem("TCP/IP", 9), 2);
  EXPECT_EQ(Texts(unsorted), QStringList({"COM2", "com1", "TCP/IP"}));
  EXPECT_EQ(unsorted.GetSelectedData(), CDataComboBox::kNoData) << "adding selects nothing";

  CDataComboBox sorted;
  sorted.SetSorted(true);
  EXPECT_EQ(sorted.AddItem("COM2", 2), 0);
  // Case is ignored: "com1" goes before "COM2", although a plain comparison of character codes
  // would put the capitals first.
  EXPECT_EQ(sorted.AddItem("com1", 1), 0);
  EXPECT_EQ(sorted.AddItem("TCP/IP", 9), 2);
  // "Com1" equals "com1" when case is ignored, so it lands behind it at index 1 and pushes "COM2"
  // to index 2.
  EXPECT_EQ(sorted.AddItem("Com1", 11), 1) << "after the equal text";
  EXPECT_EQ(Texts(sorted), QStringList({"com1", "Com1", "COM2", "TCP/IP"}));
}

TEST(DataComboBoxTest, SelectAndFindByNumber) {
  CDataComboBox combo;
  combo.AddItem("ISDN S0", 0);
  combo.AddItem("COM1", 1);
  combo.AddItem("COM1 again", 1);
  EXPECT_EQ(combo.FindData(1), 1) << "the first of two";
  EXPECT_EQ(combo.FindData(5), -1);
  EXPECT_EQ(combo.SelectByData(1), 1);
  EXPECT_EQ(combo.GetSelectedData(), 1u);
  // No item carries 5, so -1 comes back and the item at index 1 stays selected.
  EXPECT_EQ(combo.SelectByData(5), -1);
  EXPECT_EQ(combo.currentIndex(), 1) << "a missing number keeps the selection";
  EXPECT_EQ(combo.SelectByData(0), 0);
  // 0 is an ordinary number here and must not be confused with kNoData, the answer for no
  // selection.
  EXPECT_EQ(combo.GetSelectedData(), 0u);
}

TEST(DataComboBoxTest, NumberedTextsComeFromTheModulesTable) {
  // The row holds the number, the English text and the German text. It is static so that the
  // registered pointer stays valid for the whole test.
  static constexpr StringRow kRows[] = {{140, "9600 baud", "9600 Baud"}};
  static constexpr StringTable kTable{kRows};
  SetModuleStringTable(&kTable);
  // Set before AddItem, so that the German column is in force when the text is looked up.
  testing::FixedLanguage german(Language::German);
  CDataComboBox combo;
  // The unsigned 140 is the number of a text in the table, not a text itself; 9600 is the number
  // stored with the item.
  EXPECT_EQ(combo.AddItem(140u, 9600), 0);
  EXPECT_EQ(combo.itemText(0), "9600 Baud");
  // The table is registered for the whole module, so it is withdrawn before later tests run.
  SetModuleStringTable(nullptr);
}

}  // namespace
}  // namespace korvane::widgets
