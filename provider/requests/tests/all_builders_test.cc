/*
 * Runs one parameterised test over the whole builder table: send the request, decode what the fake
 * link received, and compare invoke ID, operation and argument class with the row. Where the row
 * allows it, the decoded unit is encoded again and compared octet by octet.
 */
#include "all_builders.h"

#include <gtest/gtest.h>

#include <array>

#include "korvane/testing/case_name.h"
#include "request_fixture.h"

namespace korvane::provider {
namespace {

class EveryBuilder : public RequestTest, public ::testing::WithParamInterface<BuilderCall> {};

TEST_P(EveryBuilder, SendsAnInvokeOfItsOperationWithItsArgument) {
  const BuilderCall& builder = GetParam();
  const tapi::DWORD invokeId = builder.send(0);
  // The row's request is the first one of its test, so it is expected to get ID 1.
  ASSERT_EQ(invokeId, 1u);
  const std::vector<FakeLinkObject::Sent> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].requestId, invokeId);

  const auto unit = LastUnit();
  ASSERT_TRUE(unit);
  const CSTA3V6::ROIVapdu* invoke = InvokeOf(*unit);
  ASSERT_NE(invoke, nullptr);
  EXPECT_EQ(invoke->invokeID, static_cast<std::int32_t>(invokeId));
  EXPECT_EQ(invoke->operation_value, builder.operation);
  EXPECT_TRUE(builder.isArgument(invoke->argument));
  if (!builder.reencodesAlike) return;
  // What was decoded encodes to the very octets sent: nothing was lost or added on the way.
  std::array<unsigned char, 256> again{};
  const std::size_t length = codec::EncodeMessage(*unit, again.data(), again.size());
  // Only the first length octets of the buffer belong to the message; the rest is still zero.
  EXPECT_EQ(std::vector<std::uint8_t>(again.begin(), again.begin() + length), sent[0].octets);
}

// 16 call control rows and 26 others; a row added or dropped must be matched here.
TEST(AllBuilders, AreFortyTwo) { EXPECT_EQ(AllBuilders().size(), 42u); }

INSTANTIATE_TEST_SUITE_P(Builders, EveryBuilder, ::testing::ValuesIn(AllBuilders()),
                         korvane::testing::CaseNames(&BuilderCall::name));

}  // namespace
}  // namespace korvane::provider
