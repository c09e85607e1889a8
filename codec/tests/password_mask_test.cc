// Masking login passwords in encoded units for hex traces.
#include <gtest/gtest.h>

#include "codec_test_util.h"
#include "korvane/testing/case_name.h"

namespace korvane::codec {
namespace {

using namespace testing;

TEST(PasswordMaskTest, MasksTheLoginPassword) {
  Octets octets = Hex(kLoginAarq);
  EXPECT_EQ(MaskAuthenticationPasswords(octets.data(), octets.size()), 4u);
  std::string hex = ToHex(octets);
  EXPECT_EQ(hex.find("70 77 31 32"), std::string::npos);
  EXPECT_NE(hex.find("04 04 2A 2A 2A 2A"), std::string::npos);
  EXPECT_NE(hex.find("61 6C 69 63 65"), std::string::npos);  // the user id stays
  CSTA3V6::CSTAMsg m;
  EXPECT_TRUE(Decode(m, octets).ok);  // the structure is intact
}

struct MaskCase {
  const char* name;
  const char* octets;
  const char* masked;
};

class PasswordMaskCaseTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(PasswordMaskCaseTest, Masks) {
  Octets octets = Hex(GetParam().octets);
  MaskAuthenticationPasswords(octets.data(), octets.size());
  EXPECT_EQ(ToHex(octets), ToHex(Hex(GetParam().masked)));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PasswordMaskCaseTest,
    ::testing::Values(
        MaskCase{"Charstring", "60 06 AC 04 80 02 41 42", "60 06 AC 04 80 02 2A 2A"},
        MaskCase{"IndefiniteConstructedPassword",
                 "60 80 AC 80 A2 80 A0 80 A0 80 04 01 61 24 80 04 01 70 00 00 00 00 00 00 00 00 00 "
                 "00 00 00",
                 "60 80 AC 80 A2 80 A0 80 A0 80 04 01 61 24 80 04 01 2A 00 00 00 00 00 00 00 00 00 "
                 "00 00 00"},
        MaskCase{"OctetAligned", "60 07 AC 05 A2 03 81 01 41", "60 07 AC 05 A2 03 81 01 2A"},
        // The decoders end an indefinite content at a 0 identifier whatever the octet after
        // it (they only warn); the pieces of the password after that end are masked too.
        MaskCase{"EndOfContentsWithANonZeroSecondOctet",
                 "60 80 A1 07 06 05 2B 0C 00 81 5A AC 80 A0 80 24 80 00 01 "
                 "04 0B 00 00 00 00 00 00 00 01 02 70 77 00 00 00 00 00 00",
                 "60 80 A1 07 06 05 2B 0C 00 81 5A AC 80 A0 80 24 80 00 01 "
                 "04 0B 2A 2A 2A 2A 2A 2A 2A 2A 2A 2A 2A 00 00 00 00 00 00"},
        MaskCase{"AareRespondingStampStays", "61 0C AA 0A A2 08 A0 06 A1 04 04 00 04 00",
                 "61 0C AA 0A A2 08 A0 06 A1 04 04 00 04 00"},
        MaskCase{"AcseRequirementsOfAarqStay", "60 04 8A 02 06 80", "60 04 8A 02 06 80"},
        MaskCase{"NotAnAssociation", "A1 06 02 01 07 02 01 0A", "A1 06 02 01 07 02 01 0A"},
        MaskCase{"PasswordLengthPastItsEnd", "60 06 AC 04 80 05 41 42", "60 06 AC 04 2A 2A 2A 2A"},
        MaskCase{"MemberLengthPastTheUnit", "60 06 AC 06 80 02 41 42", "60 06 2A 2A 2A 2A 2A 2A"},
        MaskCase{"UnitCutShort", "60 10 AC 04 80 02 41 42", "60 10 AC 04 80 02 2A 2A"},
        MaskCase{"BrokenAfterThePassword", "60 08 AC 04 80 02 41 42 8A 05",
                 "60 08 AC 04 80 02 2A 2A 2A 2A"},
        // The decoders take a small tag number in the high-tag-number form as the same tag.
        MaskCase{"HighTagAuthenticationValue",
                 "60 3b a1 07 06 05 2b 0c 00 81 5a 8a 02 06 80 bf 0c 1e a2 1c a0 1a a0 18 04 08 "
                 "43 53 54 41 48 4f 53 54 04 0c 54 72 61 63 65 53 65 63 72 65 74 31 be 0b 28 09 "
                 "a0 07 a0 05 03 03 00 10 00",
                 "60 3b a1 07 06 05 2b 0c 00 81 5a 8a 02 06 80 bf 0c 1e a2 1c a0 1a a0 18 04 08 "
                 "43 53 54 41 48 4f 53 54 04 0c 2a 2a 2a 2a 2a 2a 2a 2a 2a 2a 2a 2a be 0b 28 09 "
                 "a0 07 a0 05 03 03 00 10 00"},
        MaskCase{"HighTagUnitAndMembers", "7f 00 08 bf 80 0c 04 9f 00 01 41",
                 "7f 00 08 bf 80 0c 04 9f 00 01 2a"},
        MaskCase{"HighTagNumberAboveThirtyStays", "60 06 bf 1f 03 80 01 41",
                 "60 06 bf 1f 03 80 01 41"},
        MaskCase{"InvokeCutShortStays", "A1 08 02 01 07", "A1 08 02 01 07"},
        MaskCase{"Empty", "", ""}),
    korvane::testing::CaseNames());

// The mask walks a unit by the lengths of its explicit wrappers. A unit whose wrapper holds
// more than its value, with an authentication value in the rest, would show the decoder a
// password that the mask never reaches: the decoder must refuse it.
struct HiddenCase {
  const char* name;
  const char* octets;
  const char* errorText;
};

class HiddenPasswordTest : public ::testing::TestWithParam<HiddenCase> {};

TEST_P(HiddenPasswordTest, UnitIsRefused) {
  CSTA3V6::CSTAMsg m;
  Decoded d = Decode(m, Hex(GetParam().octets));
  EXPECT_FALSE(d.ok);
  EXPECT_EQ(d.errorText, GetParam().errorText);
}

constexpr char kLengthText[] = "ERROR - Length discrepancy on sequence.\n";

INSTANTIATE_TEST_SUITE_P(
    Wrappers, HiddenPasswordTest,
    ::testing::Values(
        HiddenCase{"CharstringInTheContextName",
                   "60 11 A1 0F 06 05 2B 0C 00 81 5A AC 06 80 04 70 77 31 32", kLengthText},
        HiddenCase{"SenderAuthenticationInTheContextName",
                   "60 1E A1 1C 06 05 2B 0C 00 81 5A "
                   "AC 13 A2 11 A0 0F A0 0D 04 05 61 6C 69 63 65 04 04 70 77 31 32",
                   kLengthText},
        HiddenCase{"AareValueInTheSourceDiagnostic",
                   "61 1D A1 07 06 05 2B 0C 00 81 5A A2 03 02 01 00 "
                   "A3 0D A1 03 02 01 00 AA 06 80 04 70 77 31 32",
                   kLengthText},
        HiddenCase{"AareValueInTheDiagnosticAlternative",
                   "61 1D A1 07 06 05 2B 0C 00 81 5A A2 03 02 01 00 "
                   "A3 0D A1 0B 02 01 00 AA 06 80 04 70 77 31 32",
                   kLengthText},
        // An indefinite wrapper ends in its end-of-contents octets right after its value.
        HiddenCase{"CharstringInAnIndefiniteContextName",
                   "60 80 A1 80 06 05 2B 0C 00 81 5A AC 06 80 04 70 77 31 32 00 00 00 00", ""}),
    [](const ::testing::TestParamInfo<HiddenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::codec
