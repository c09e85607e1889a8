#include <gtest/gtest.h>

#include "korvane/codec_testing/decode.h"
#include "korvane/gen/csta_security.h"

namespace CSTA3V6 {
namespace {

using namespace korvane::testing;  // NOLINT: the test helpers are the vocabulary here

// Built through the accessors, a value encodes as the one built by hand in security_test.cc.
TEST(AccessorsTest, BuildTheValueThatHandWrittenCodeBuilds) {
  CSTASecurityData d;
  d.set_messageSequenceNumber(5);
  d.mutable_securityInfo().mutable_private1();
  EXPECT_EQ(d.securityInfo->choiceId, SecurityInfo::privateCid);
  EXPECT_EQ(ToHex(Encode(d)), "30 05 80 01 05 05 00");
}

// Choosing another alternative deletes the one held (ASan sees a leak otherwise) and keeps
// choiceId and pointer together; choosing the held one again keeps its value.
TEST(AccessorsTest, ChoosingAnAlternativeReplacesTheOneHeld) {
  SecurityInfo info;
  info.mutable_string().Init("ab", 2);
  EXPECT_EQ(info.choiceId, SecurityInfo::stringCid);
  EXPECT_EQ(ToHex(Encode(info)), "04 02 61 62");
  AsnOcts* held = info.string;
  EXPECT_EQ(&info.mutable_string(), held);

  info.mutable_private1();
  EXPECT_EQ(info.choiceId, SecurityInfo::privateCid);
  EXPECT_EQ(ToHex(Encode(info)), "05 00");

  info.set_string(AsnOcts("c", 1));
  EXPECT_EQ(info.choiceId, SecurityInfo::stringCid);
  EXPECT_EQ(ToHex(Encode(info)), "04 01 63");
}

TEST(AccessorsTest, SetAllocatedTakesOwnershipAndNullClears) {
  CSTASecurityData d;
  auto* info = new SecurityInfo;
  info->mutable_private1();
  d.set_allocated_securityInfo(info);
  EXPECT_EQ(d.securityInfo, info);
  d.set_allocated_securityInfo(info);  // the held one again: kept, not deleted
  EXPECT_EQ(ToHex(Encode(d)), "30 02 05 00");
  d.set_allocated_securityInfo(nullptr);
  EXPECT_EQ(ToHex(Encode(d)), "30 00");

  SecurityInfo choice;
  choice.set_allocated_string(new AsnOcts("x", 1));
  EXPECT_EQ(choice.choiceId, SecurityInfo::stringCid);
  EXPECT_EQ(ToHex(Encode(choice)), "04 01 78");
}

}  // namespace
}  // namespace CSTA3V6
