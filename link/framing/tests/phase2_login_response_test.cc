// The phase-2 login response, parsed element by element.
#include "korvane/link_framing/phase2_login_response.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvane/testing/case_name.h"

namespace korvane::link {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Cat(Bytes head, const Bytes& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

struct ResponseCase {
  const char* name;
  Bytes body;
  bool wellFormed;
  std::string stamp;
  std::string item;
  std::uint8_t refused;
};

class LoginResponse : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(LoginResponse, IsParsedElementByElement) {
  const ResponseCase& c = GetParam();
  phase2::LoginResponse response;
  // An empty body is well formed: the parse loop does not run and the response keeps its defaults.
  ASSERT_EQ(phase2::ParseLoginResponse(c.body.data(), static_cast<long>(c.body.size()), &response),
            c.wellFormed);
  // After a failure the fields may hold elements read before the fault, so they are not compared.
  if (!c.wellFormed) return;
  EXPECT_EQ(response.stamp, c.stamp);
  EXPECT_EQ(response.itemNumber, c.item);
  EXPECT_EQ(response.refused, c.refused);
}

// An item number element whose text runs on from 'A', so a cut shows by its last letter: 25
// letters cut to 20 end in T.
Bytes ItemOf(std::size_t size) {
  Bytes body = {0x00, static_cast<std::uint8_t>(size)};
  for (std::size_t i = 0; i < size; ++i) body.push_back(static_cast<std::uint8_t>('A' + i));
  return body;
}

// StampCutTo16 announces 0x11 = 17 letters and gets 16 back. ValuePastTheEnd announces 5 bytes
// with 1 left. ZeroLengthAtTheEnd fails although no value byte is missing, because the parser
// wants something to follow the length byte.
INSTANTIATE_TEST_SUITE_P(
    Bodies, LoginResponse,
    ::testing::Values(
        ResponseCase{
            "ResultAndStamp", {0x02, 0x01, 0x00, 0x03, 0x03, 'x', 'y', 'z'}, true, "xyz", "", 0},
        ResponseCase{"Refused", {0x02, 0x01, 0x01}, true, "", "", 1},
        ResponseCase{"Empty", {}, true, "", "", 0},
        ResponseCase{"ItemNumberCutTo20", ItemOf(25), true, "", "ABCDEFGHIJKLMNOPQRST", 0},
        ResponseCase{"StampCutTo16", Cat({0x03, 0x11}, Bytes(17, 's')), true, std::string(16, 's'),
                     "", 0},
        ResponseCase{"IgnoredTags", {0x0C, 0x01, 0x09, 0x0D, 0x01, 0x09}, true, "", "", 0},
        ResponseCase{"ZeroLengthAtTheEnd", {0x0C, 0x00}, false, "", "", 0},
        ResponseCase{"TagWithoutLength", {0x02}, false, "", "", 0},
        ResponseCase{"ValuePastTheEnd", {0x03, 0x05, 'a'}, false, "", "", 0},
        ResponseCase{"UnknownTag", {0x07, 0x01, 0x00}, false, "", "", 0},
        ResponseCase{"DateNotSixBytes", {0x0E, 0x05, 1, 2, 3, 4, 5}, false, "", "", 0}),
    korvane::testing::CaseNames());

TEST(LoginResponseDates, SixBytesBecomeADate) {
  // Year byte taken as it stands: 120 is the year 120.
  const Bytes body = {0x0E, 0x06, 120, 1, 1, 0, 0, 0, 0x0F, 0x06, 200, 13, 1, 0, 0, 0};
  phase2::LoginResponse response;
  // The unusable second date must not fail the parse; it only yields 0.0.
  ASSERT_TRUE(phase2::ParseLoginResponse(body.data(), static_cast<long>(body.size()), &response));
  platform::DATE expected = 0;
  // The third field is the day of the week, which DateOf does not set; the day of the month comes
  // fourth.
  ASSERT_TRUE(platform::SystemTimeToVariantTime({120, 1, 0, 1, 0, 0, 0, 0}, &expected));
  EXPECT_DOUBLE_EQ(response.created, expected);
  EXPECT_DOUBLE_EQ(response.lastUsed, 0.0);  // month 13 cannot be converted
}

}  // namespace
}  // namespace korvane::link
