// Row data: texts and the sink's veto, control types, check states by list column, and the
// defaults of the sink.
#include "korvane/widgets/grid/item_info.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "korvane/testing/case_name.h"

namespace korvane::widgets {
namespace {

// Refuses what it is told to, records what it was asked.
class ScriptedSink : public CItemInfoNotifySink {
 public:
  // The question is recorded before the answer is given, so refused changes appear in checkAsks
  // too. A negative rewriteStateTo leaves the proposed state as it is.
  bool ItemDataChanged(CItemInfo*, int column, int* newState) override {
    checkAsks.push_back(column);
    if (rewriteStateTo >= 0) *newState = rewriteStateTo;
    return !refuseChecks;
  }
  // Sub-item -1 stands for the item's own text; 0 and up are the texts of the further columns.
  bool ValidateSubItem(CItemInfo*, int subItem) override {
    textAsks.push_back(subItem);
    return refusedTexts.count(subItem) == 0;
  }
  void ItemDeleted(CItemInfo* item) override { deleted.push_back(item); }

  std::set<int> refusedTexts;
  bool refuseChecks = false;
  int rewriteStateTo = -1;
  std::vector<int> checkAsks;
  std::vector<int> textAsks;
  std::vector<CItemInfo*> deleted;
};

TEST(ItemInfoTest, ARefusedTextKeepsThePreviousOne) {
  ScriptedSink sink;
  CItemInfo info(&sink);
  info.SetItemText("100");
  info.SetSubItemText(0, "Anna");
  // The refusals are set only now, so that "100" and "Anna" were stored first and there is
  // something to keep.
  sink.refusedTexts = {-1, 0, 3};
  info.SetItemText("200");
  info.SetSubItemText(0, "Berta");
  info.SetSubItemText(3, "far out");
  EXPECT_EQ(info.GetItemText(), "100");
  EXPECT_EQ(info.GetSubItemText(0), "Anna");
  // Only sub-item 0 existed before. Setting index 3 grows the list to 4 entries before the sink is
  // asked, and the refusal does not shrink it again.
  EXPECT_EQ(info.GetSubItemCount(), 4) << "the texts grew to the index, which keeps its old \"\"";
  EXPECT_EQ(info.GetSubItemText(3), "");
  EXPECT_EQ(sink.textAsks, (std::vector<int>{-1, 0, -1, 0, 3}));
}

// The sink is asked about index 1, the place the text would take. Unlike setting a text by index,
// a refused append leaves the count as it was.
TEST(ItemInfoTest, AppendingAsksWithTheNextIndexAndARefusalAppendsNothing) {
  ScriptedSink sink;
  CItemInfo info(&sink);
  info.AddSubItemText("one");
  sink.refusedTexts = {1};
  info.AddSubItemText("two");
  EXPECT_EQ(info.GetSubItemCount(), 1);
  EXPECT_EQ(sink.textAsks, (std::vector<int>{0, 1}));
}

TEST(ItemInfoTest, ReadingPastTheEndOrWithoutATypeGivesTheDefaults) {
  CItemInfo info;
  info.AddSubItemText("only");
  EXPECT_EQ(info.GetSubItemText(1), "");
  EXPECT_EQ(info.GetSubItemText(-1), "");
  // Starts with another value than the expected one, to show that the call writes CT_EDIT even
  // when it returns false.
  CItemInfo::CONTROLTYPE type = CItemInfo::CT_IPADDRESS;
  EXPECT_FALSE(info.GetControlType(0, &type));
  EXPECT_EQ(type, CItemInfo::CT_EDIT);
  info.SetControlType(CItemInfo::CT_COMBOBOX, 0);
  EXPECT_TRUE(info.GetControlType(0, &type));
  EXPECT_EQ(type, CItemInfo::CT_COMBOBOX);
  EXPECT_EQ(info.GetCheck(1), 0);
  EXPECT_EQ(info.GetCellColor(0), kNoColor);
  EXPECT_EQ(info.GetRowColor(), kNoColor);
  info.cellColors[0] = RGB(1, 2, 3);
  // RGB puts red in the lowest byte, so 1, 2, 3 reads as 0x030201.
  EXPECT_EQ(info.GetCellColor(0), 0x030201u);
}

enum class SinkKind { None, Default, Accepting, Refusing, Rewriting };

// result and stored are separate because the return value does not tell whether the state was
// stored: without a sink SetCheck returns false, yet the 1 is kept.
struct CheckCase {
  const char* name;
  int typedSubItem;  // -1: no type set
  CItemInfo::CONTROLTYPE type;
  SinkKind sink;
  bool result;
  int stored;  // GetCheck(2) afterwards, after SetCheck(2, 1)
};

class SetCheckTest : public ::testing::TestWithParam<CheckCase> {};

// SetCheck takes a list column while types are set by sub-item, which is one less. So SetCheck(2,
// 1) looks at the type of sub-item 1, and a check box type set for sub-item 2 has no effect on it.
TEST_P(SetCheckTest, StoresOnlyInCheckBoxColumnsAndAsTheSinkSays) {
  const CheckCase& c = GetParam();
  ScriptedSink scripted;
  scripted.refuseChecks = c.sink == SinkKind::Refusing;
  if (c.sink == SinkKind::Rewriting) scripted.rewriteStateTo = 2;
  CItemInfoNotifySink defaults;
  // Only the last three kinds use the scripted sink; the plain base class object shows what a sink
  // does that overrides nothing.
  CItemInfoNotifySink* sink = c.sink == SinkKind::None      ? nullptr
                              : c.sink == SinkKind::Default ? &defaults
                                                            : &scripted;
  CItemInfo info(sink);
  if (c.typedSubItem >= 0) info.SetControlType(c.type, c.typedSubItem);
  EXPECT_EQ(info.SetCheck(2, 1), c.result);
  EXPECT_EQ(info.GetCheck(2), c.stored);
  if (c.sink == SinkKind::Accepting) {
    // The sink is told the list column 2, not sub-item 1. For a column without a check box type it
    // is not asked at all.
    EXPECT_EQ(scripted.checkAsks, c.result ? std::vector<int>{2} : std::vector<int>{});
  }
}

// List column 2 is sub-item 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetCheckTest,
    ::testing::Values(
        CheckCase{"no type", -1, CItemInfo::CT_EDIT, SinkKind::Accepting, false, 0},
        CheckCase{"text column", 1, CItemInfo::CT_EDIT, SinkKind::Accepting, false, 0},
        CheckCase{"check box typed for the list column", 2, CItemInfo::CT_CHECKBOX,
                  SinkKind::Accepting, false, 0},
        CheckCase{"without a sink stored but false", 1, CItemInfo::CT_CHECKBOX, SinkKind::None,
                  false, 1},
        CheckCase{"default sink accepts", 1, CItemInfo::CT_CHECKBOX, SinkKind::Default, true, 1},
        CheckCase{"accepted", 1, CItemInfo::CT_CHECKBOX3, SinkKind::Accepting, true, 1},
        CheckCase{"refused", 1, CItemInfo::CT_CHECKBOX3, SinkKind::Refusing, false, 0},
        CheckCase{"rewritten by the sink", 1, CItemInfo::CT_CHECKBOX3, SinkKind::Rewriting, true,
                  2}),
    testing::CaseNames());

TEST(ItemInfoTest, DeletionIsToldToTheCurrentSinkOnly) {
  // The sinks are declared before info, so they outlive the row data that points to them.
  ScriptedSink first, second;
  CItemInfo info(&first);
  info.SetNotifySink(&second);
  info.NotifyItemDeleted();
  // With no sink set, the second notification goes nowhere, so second has recorded the item just
  // once.
  info.SetNotifySink(nullptr);
  info.NotifyItemDeleted();
  EXPECT_TRUE(first.deleted.empty());
  EXPECT_EQ(second.deleted, std::vector<CItemInfo*>{&info});
}

// SetComboList takes over the list it is given. Setting another for the same index destroys the
// former, so a pointer got from GetComboList earlier must not be used afterwards.
TEST(ItemInfoTest, ComboListsBelongToTheRowData) {
  CItemInfo info;
  info.SetComboList(1, std::make_unique<QStringList>(QStringList{"a", "b"}));
  info.SetComboList(1, std::make_unique<QStringList>(QStringList{"c"}));  // frees the first
  ASSERT_NE(info.GetComboList(1), nullptr);
  EXPECT_EQ(*info.GetComboList(1), QStringList{"c"});
  EXPECT_EQ(info.GetComboList(0), nullptr);
}

}  // namespace
}  // namespace korvane::widgets
