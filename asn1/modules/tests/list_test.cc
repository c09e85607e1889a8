// AsnList<T>, the SEQUENCE OF of the generated classes: both length forms, the end of an
// indefinite list, element access and removal, deep copies and the trace layout.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "korvane/asn1/support/asn_list.h"
#include "korvane/asn1/warnings.h"
#include "korvane/codec_testing/decode.h"
#include "korvane/gen/csta_security.h"

namespace CSTA3V6 {
namespace {

using namespace korvane::testing;  // NOLINT: the test helpers are the vocabulary here

using IntList = AsnList<AsnInt>;

std::vector<std::int32_t> Values(const IntList& list) {
  std::vector<std::int32_t> out;
  for (const AsnInt& e : list) out.push_back(e.Value());
  return out;
}

// Append returns a pointer to the new element, and the value is assigned through it.
IntList ListOf(std::initializer_list<std::int32_t> values) {
  IntList list;
  for (std::int32_t v : values) *list.Append() = v;
  return list;
}

// One encoding and what decoding it must give: code 0 stands for success, any other value is the
// code the decoder must raise.
struct ListCase {
  const char* name;
  const char* octets;
  int code;
  std::vector<std::int32_t> values;  // when code is 0
  bool warns;                        // the second end-of-contents octet is not 0
};

// In "two definite" the length 06 covers two INTEGERs of three octets each; the indefinite form of
// the same list ends with 00 00 instead.
TEST(AsnListTest, DecodesBothLengthForms) {
  const ListCase cases[] = {
      {"empty", "30 00", 0, {}, false},
      {"empty indefinite", "30 80 00 00", 0, {}, false},
      {"two definite", "30 06 02 01 01 02 01 02", 0, {1, 2}, false},
      {"two indefinite", "30 80 02 01 01 02 01 02 00 00", 0, {1, 2}, false},
      {"second end octet not zero", "30 80 02 01 01 00 07", 0, {1}, true},
      {"wrong tag", "31 00", kSequenceOfBadTag, {}, false},
      {"element cut short", "30 03 02 01", kIntTruncated, {}, false},
      {"indefinite without end", "30 80 02 01 01", kTagTruncated, {}, false},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Created anew for each case, so that one case's warning is not counted in the next.
    korvane::asn1::AsnWarningCapture warnings;
    IntList list = ListOf({9, 9, 9});  // decoding replaces what the list held
    DecodeResult r = DecodeForTest(list, Hex(c.octets));
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.errorText, "");  // a list writes no text of its own
    EXPECT_EQ(warnings.Lines().size(), c.warns ? 1u : 0u);
    // After a failure neither the list's contents nor the count of octets read is checked.
    if (c.code != 0) continue;
    EXPECT_EQ(r.octetsRead, Hex(c.octets).size());
    EXPECT_EQ(Values(list), c.values);
    EXPECT_EQ(list.Count(), static_cast<std::int32_t>(c.values.size()));
  }
  EXPECT_EQ(ToHex(Encode(IntList())), "30 00");
  EXPECT_EQ(ToHex(Encode(ListOf({1, -1}))), "30 06 02 01 01 02 01 FF");
}

// Success returns 0, while an index outside the list returns the element count and changes
// nothing. For an empty list that count is 0 as well, so the result alone does not tell the two
// apart.
TEST(AsnListTest, RemoveAtTakesOutOneElementOrNothing) {
  const struct {
    std::int32_t index;
    std::int32_t returned;
    std::vector<std::int32_t> left;
  } cases[] = {
      {5, 3, {1, 2, 3}}, {3, 3, {1, 2, 3}}, {-1, 3, {1, 2, 3}},
      {0, 0, {2, 3}},    {1, 0, {1, 3}},    {2, 0, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    IntList list = ListOf({1, 2, 3});
    EXPECT_EQ(list.RemoveAt(c.index), c.returned);
    EXPECT_EQ(Values(list), c.left);
    ASSERT_NE(list[0], nullptr);
    EXPECT_EQ(list[0]->Value(), c.left.front());
    // Indexing one past the last element must give null, not fail.
    EXPECT_EQ(list[list.Count()], nullptr);
    *list.Append() = 7;  // the ends are still linked right
    EXPECT_EQ(list[list.Count() - 1]->Value(), 7);
    EXPECT_EQ(list[list.Count() - 2]->Value(), c.left.back());
  }
  IntList empty;
  EXPECT_EQ(empty.RemoveAt(0), 0);
  EXPECT_EQ(empty[0], nullptr);
  EXPECT_EQ(empty[-1], nullptr);
}

// The source is changed and then destroyed after the assignment; the target must still hold 1, 2,
// 3, which shared elements would not allow.
TEST(AsnListTest, CopiesAreDeepAndOutliveTheirSource) {
  IntList target = ListOf({4});
  auto source = std::make_unique<IntList>(ListOf({1, 2, 3}));
  target = *source;
  EXPECT_EQ(Values(*source), (std::vector<std::int32_t>{1, 2, 3}));
  *(*source)[0] = 8;
  EXPECT_EQ(target[0]->Value(), 1);
  source.reset();
  EXPECT_EQ(ToHex(Encode(target)), "30 09 02 01 01 02 01 02 02 01 03");

  const IntList& self = target;
  // Assigning a list to itself must keep its elements; an assignment that cleared the target
  // before copying would lose them.
  target = self;
  EXPECT_EQ(Values(target), (std::vector<std::int32_t>{1, 2, 3}));
  IntList copy(target);
  target.Clear();
  EXPECT_EQ(target.Count(), 0);
  EXPECT_EQ(Values(copy), (std::vector<std::int32_t>{1, 2, 3}));
  // The element copied belongs to the very list that grows, so it must stay readable while the new
  // one is added.
  EXPECT_EQ(copy.AppendCopy(copy[1])->Value(), 2);
  EXPECT_EQ(copy.Count(), 4);
}

TEST(AsnListTest, PrintsElementsOnLinesOfTheirOwn) {
  EXPECT_EQ(PrintText(ListOf({1, 2})),
            "{ -- SEQUENCE OF --\n"
            "     = 1, \n"
            "     = 2\n"
            "}");
  EXPECT_EQ(PrintText(IntList(), true), "{ <REM>-- SEQUENCE OF --</REM>\n}");

  // A SEQUENCE element opens its brace on the element's line, its members one step deeper.
  AsnList<CSTASecurityData> records;
  // The indefinite list holds a record with one member, 80 01 05, then an empty record, 30 00, and
  // ends with 00 00. The empty record prints a blank line between its braces.
  ASSERT_EQ(DecodeForTest(records, Hex("30 80 30 03 80 01 05 30 00 00 00")).code, 0);
  ASSERT_EQ(records.Count(), 2);
  EXPECT_EQ(PrintText(records),
            "{ -- SEQUENCE OF --\n"
            "    { -- SEQUENCE -- \n"
            "        messageSequenceNumber = 5\n"
            "    }, \n"
            "    { -- SEQUENCE -- \n"
            "\n"
            "    }\n"
            "}");
}

}  // namespace
}  // namespace CSTA3V6
