// The association units, their titles and authentication values and the CSTA user
// information, through the entry points and on their own.
#include <gtest/gtest.h>

#include "codec_test_util.h"
#include "korvane/asn1/warnings.h"
#include "korvane/testing/case_name.h"

namespace korvane::codec {
namespace {

using namespace testing;
using namespace CSTA3V6;

// Builds the outer two levels by hand and leaves the chosen alternative unset. The test must
// allocate the member that matches `which` before encoding, since an unset CHOICE does not encode.
// The message owns what is hung into it, so the tests delete nothing.
CSTAMsg Acse(ACSE_apdu::ChoiceIdEnum which) {
  CSTAMsg m;
  m.choiceId = CSTAMsg::aCSECid;
  m.aCSE = new ACSE_apdu;
  m.aCSE->choiceId = which;
  return m;
}

// The smallest AARQ here: only the application context is set. Its identifier 1.3.12.0.218 becomes
// 2B (1*40+3), 0C, 00 and 81 5A (1*128+90). These five octets gain two for 06 05 and two for A1
// 07, which makes the outer length 9.
TEST(AcseTest, AarqWithOnlyTheApplicationContext) {
  CSTAMsg m = Acse(ACSE_apdu::aarqCid);
  m.aCSE->aarq = new AARQ_apdu;
  m.aCSE->aarq->application_context_name = asn1::CstaApplicationContextOid;
  EXPECT_EQ(EncodeHex(m), "60 09 A1 07 06 05 2B 0C 00 81 5A");

  CSTAMsg back;
  ASSERT_TRUE(Decode(back, Hex("60 09 A1 07 06 05 2B 0C 00 81 5A")).ok);
  ASSERT_EQ(back.choiceId, CSTAMsg::aCSECid);
  ASSERT_EQ(back.aCSE->choiceId, ACSE_apdu::aarqCid);
  const AARQ_apdu& aarq = *back.aCSE->aarq;
  EXPECT_TRUE(aarq.application_context_name == asn1::CstaApplicationContextOid);
  // Optional members that were not sent must stay null rather than become empty objects, because
  // null is how a reader tells that they are absent.
  EXPECT_EQ(aarq.protocol_version, nullptr);
  EXPECT_EQ(aarq.calling_authentication_value, nullptr);
  EXPECT_EQ(aarq.user_information, nullptr);
}

TEST(AcseTest, RefusedLoginAare) {
  CSTAMsg m = Acse(ACSE_apdu::aareCid);
  AARE_apdu* aare = m.aCSE->aare = new AARE_apdu;
  aare->application_context_name = asn1::CstaApplicationContextOid;
  aare->result = Associate_result::rejected_transient;
  aare->result_source_diagnostic = new Associate_source_diagnostic;
  aare->result_source_diagnostic->choiceId = Associate_source_diagnostic::acse_service_userCid;
  aare->result_source_diagnostic->acse_service_user =
      new Associate_source_diagnosticInt(Associate_source_diagnosticInt::authentication_failure);
  // The outer length 15 is 21 octets: 9 for the context name, 5 for result 2 (A2) and 7 for
  // diagnostic 13 (A3 around the A1 alternative around the integer 0D).
  const char* kOctets = "61 15 A1 07 06 05 2B 0C 00 81 5A A2 03 02 01 02 A3 05 A1 03 02 01 0D";
  EXPECT_EQ(EncodeHex(m), kOctets);
  std::string printed = Print(m);
  EXPECT_NE(printed.find("result = 2 (rejected_transient)"), std::string::npos) << printed;
  EXPECT_NE(printed.find("acse-service-user = 13 (authentication_failure)"), std::string::npos);

  CSTAMsg back;
  ASSERT_TRUE(Decode(back, Hex(kOctets)).ok);
  EXPECT_EQ(Print(back), printed);
}

// Follows one login through encode, decode, print and copy. The password has to come back intact
// from the octets and still appear nowhere in the trace text.
TEST(AcseTest, LoginTravelsAndPrintsWithoutThePassword) {
  CSTAMsg m = LoginAarq("alice", "pw12");
  EXPECT_EQ(EncodeHex(m), kLoginAarq);

  CSTAMsg back;
  ASSERT_TRUE(Decode(back, Hex(kLoginAarq)).ok);
  const PrivatExtPassword* external = back.aCSE->aarq->calling_authentication_value->external;
  ASSERT_NE(external, nullptr);
  EXPECT_EQ(external->direct_reference, nullptr);
  EXPECT_EQ(external->indirect_reference, nullptr);
  EXPECT_EQ(external->data_val_descriptor, nullptr);
  const External_authentication* auth = external->encoding->single_ASN1_type;
  EXPECT_EQ(auth->responding_authentication, nullptr);
  EXPECT_EQ(auth->sender_authentication->authentication_name.View(), "alice");
  EXPECT_EQ(auth->sender_authentication->authentication_password.View(), "pw12");

  std::string printed = Print(back);
  EXPECT_NE(printed.find("authentication-name = \"alice\""), std::string::npos) << printed;
  // Eight asterisks stand for a password of four characters, so the trace does not give its length
  // away.
  EXPECT_NE(printed.find("authentication-password = ********"), std::string::npos);
  EXPECT_EQ(printed.find("pw12"), std::string::npos);
  // 70 77 is "pw" in hex: the password must not leak as an octet dump either.
  EXPECT_EQ(printed.find("70 77"), std::string::npos);
  EXPECT_NE(printed.find("versionFour"), std::string::npos);

  // back is emptied while copy lives on. If the copy shared a node with it, the print and the
  // encoding below would read a freed tree.
  CSTAMsg copy(back);
  back = CSTAMsg();
  EXPECT_EQ(Print(copy), printed);
  EXPECT_EQ(EncodeHex(copy), kLoginAarq);
}

// Covers the four forms that can carry a password besides the sender authentication. Each value is
// printed on its own and compared as a whole, so any text beyond the label and the placeholder
// fails. The six characters of "secret" give the same eight asterisks as the 12-bit strings.
TEST(AcseTest, PasswordLikeAlternativesPrintThePlaceholder) {
  Authentication_value chars;
  chars.choiceId = Authentication_value::charstringCid;
  chars.charstring = new asn1::AsnOcts("secret");
  Authentication_value bits;
  bits.choiceId = Authentication_value::bitstringCid;
  bits.bitstring = new asn1::AsnBits(12);
  EncodingPassword octets;
  octets.choiceId = EncodingPassword::octet_alignedCid;
  octets.octet_aligned = new asn1::AsnOcts("secret");
  EncodingPassword arbitrary;
  arbitrary.choiceId = EncodingPassword::arbitraryCid;
  arbitrary.arbitrary = new asn1::AsnBits(12);
  struct Case {
    const asn1::AsnType* value;
    const char* printed;
  } cases[] = {{&chars, "charstring = ********"},
               {&bits, "bitstring = ********"},
               {&octets, "octet-aligned = ********"},
               {&arbitrary, "arbitrary = ********"}};
  for (const Case& c : cases) EXPECT_EQ(Print(*c.value), c.printed);
}

// Reads from outside in: 28 is the EXTERNAL, the first A0 its single-ASN1-type encoding, the
// second A0 the new definition, and 03 03 00 10 00 the version bits. User and password only serve
// to build the unit.
TEST(AcseTest, UserInformationElement) {
  CSTAMsg m = LoginAarq("a", "b");
  ExtInformationForCSTA* info = (*m.aCSE->aarq->user_information)[0];
  EXPECT_EQ(EncodeValueHex(*info), "28 09 A0 07 A0 05 03 03 00 10 00");
}

// These CHOICEs add no tag of their own: the octets begin with the tag of the chosen alternative,
// 06 for an object identifier, 02 for an integer, 31 or 30 for the lists.
TEST(AcseTest, TitlesAndQualifiers) {
  AP_title title;
  title.choiceId = AP_title::ap_title_form2Cid;
  title.ap_title_form2 = new asn1::AsnOid(asn1::CstaApplicationContextOid);
  EXPECT_EQ(EncodeValueHex(title), "06 05 2B 0C 00 81 5A");

  AE_qualifier qualifier;
  qualifier.choiceId = AE_qualifier::ae_qualifier_form2Cid;
  qualifier.ae_qualifier_form2 = new asn1::AsnInt(5);
  EXPECT_EQ(EncodeValueHex(qualifier), "02 01 05");
  // Starts again from an empty value. The lines below set choiceId and the pointer by hand, and
  // nothing in them would release the integer of the earlier choice.
  qualifier = AE_qualifier();
  qualifier.choiceId = AE_qualifier::ae_qualifier_form1Cid;
  qualifier.ae_qualifier_form1 = new asn1::AsnList<AttributeValueAssertion>;
  qualifier.ae_qualifier_form1->Append()->attributeId = asn1::AsnOid{2, 5, 4, 3};
  EXPECT_EQ(EncodeValueHex(qualifier), "31 07 30 05 06 03 55 04 03");

  Name name;
  name.choiceId = Name::rdnSequenceCid;
  name.rdnSequence = new asn1::AsnList<asn1::AsnList<AttributeValueAssertion>>;
  name.rdnSequence->Append()->Append()->attributeId = asn1::AsnOid{2, 5, 4, 3};
  EXPECT_EQ(EncodeValueHex(name), "30 09 30 07 30 05 06 03 55 04 03");
  // The inner list is accepted with tag 31 but written with 30, so a name that was received and
  // sent on need not have the same octets.
  Name received;
  ASSERT_TRUE(DecodeValue(received, Hex("30 09 31 07 30 05 06 03 55 04 03")).ok);
  EXPECT_EQ(EncodeValueHex(received), "30 09 30 07 30 05 06 03 55 04 03");
}

// One row of the unit table. octets is hex text; errorText is the exact text expected from the
// decoder, empty for a unit that decodes.
struct AcseCase {
  const char* name;
  const char* octets;
  bool ok;
  const char* errorText;
};

class AcseUnitTest : public ::testing::TestWithParam<AcseCase> {};

// The error text is compared on success too, so an accepted unit must not leave any. An accepted
// unit is then encoded and decoded again, and the prints are compared instead of the octets: a
// unit that came with indefinite length need not go out in that form.
TEST_P(AcseUnitTest, Decodes) {
  asn1::AsnWarningCapture warnings;
  CSTAMsg m;
  Decoded d = Decode(m, Hex(GetParam().octets));
  EXPECT_EQ(d.ok, GetParam().ok);
  EXPECT_EQ(d.errorText, GetParam().errorText);
  if (d.ok) {
    CSTAMsg again;
    ASSERT_TRUE(Decode(again, Hex(EncodeHex(m))).ok);
    EXPECT_EQ(Print(again), Print(m));
  }
}

// Shared by rows whose members do not end where the enclosing length says, whether octets are left
// over or the members run past it.
constexpr char kLength[] = "ERROR - Length discrepancy on sequence.\n";

// Rows that differ in one detail. IndefiniteRlreOddEnd ends in 00 01 and still decodes, as the
// second end octet is not held to zero. In MembersOutOfOrder the 80 member comes after its place
// has passed, so 4 of the 13 octets are left over. In ContextNameLongerThanItsWrapper A1 announces
// 3 octets around an identifier that takes 7. In UserInformationOldLayout the three members take
// 4+2+2 = 8 octets where 30 06 announces 6. Changing a hex string means recomputing every
// enclosing length, or the row fails for another reason than its name says.
INSTANTIATE_TEST_SUITE_P(
    Units, AcseUnitTest,
    ::testing::Values(
        AcseCase{"EmptyRlrq", "62 00", true, ""}, AcseCase{"EmptyRlre", "63 00", true, ""},
        AcseCase{"IndefiniteRlre", "63 80 80 01 00 00 00", true, ""},
        AcseCase{"IndefiniteRlreOddEnd", "63 80 80 01 00 00 01", true, ""},
        AcseCase{"Abort", "64 06 80 01 01 81 01 05", true, ""},
        AcseCase{"AbortWithoutSource", "64 03 81 01 01", false,
                 "ERROR - SEQUENCE is missing non-optional elmt 'abort-source'.\n"},
        AcseCase{"AareTitleAfterResult",
                 "61 14 A1 07 06 05 2B 0C 00 81 5A A2 03 02 01 02 A4 04 06 02 2B 0C", false,
                 "ERROR - SEQUENCE is missing non-optional elmt 'result-source-diagnostic'.\n"},
        AcseCase{"ContextHoldsInteger", "60 05 A1 03 02 01 05", false, "Unexpected Tag\n"},
        AcseCase{"MembersOutOfOrder", "60 0D A1 07 06 05 2B 0C 00 81 5A 80 02 07 80", false,
                 kLength},
        AcseCase{"AuthenticationValueA3", "60 0D A1 07 06 05 2B 0C 00 81 5A AC 02 A3 00", false,
                 "ERROR - unexpected tag in CHOICE\n"},
        AcseCase{"ExternalWithoutEncoding",
                 "60 12 A1 07 06 05 2B 0C 00 81 5A BE 07 28 05 02 01 00 04 00", false,
                 "ERROR - SEQUENCE is missing non-optional elmt 'encoding'.\n"},
        AcseCase{"UserInformationOldLayout",
                 "60 17 A1 07 06 05 2B 0C 00 81 5A BE 0C 28 0A A0 08 30 06 03 02 00 10 30 00 30 00",
                 false, "ERROR - Length discrepancy on sequence.\n"},
        AcseCase{"UserInformationForeignTag",
                 "60 12 A1 07 06 05 2B 0C 00 81 5A BE 07 28 05 A0 03 04 01 00", false,
                 "ERROR - unexpected tag in CHOICE\n"},
        AcseCase{"CallingTitle", "60 12 A1 07 06 05 2B 0C 00 81 5A A6 07 06 05 2B 0C 00 81 5A",
                 true, ""},
        AcseCase{"IndefiniteContextName", "60 80 A1 80 06 05 2B 0C 00 81 5A 00 00 00 00", true, ""},
        AcseCase{"ContextNameLongerThanItsWrapper", "60 09 A1 03 06 05 2B 0C 00 81 5A", false,
                 kLength},
        AcseCase{"DiagnosticWrapperLongerThanItsValue",
                 "61 16 A1 07 06 05 2B 0C 00 81 5A A2 03 02 01 00 A3 06 A1 04 02 01 00 00", false,
                 kLength},
        AcseCase{"Login", kLoginAarq, true, ""}),
    korvane::testing::CaseNames());

TEST(UserInformationTest, NewLayoutWithVersionFour) {
  ACSEUserInformationForCSTA info;
  info.choiceId = ACSEUserInformationForCSTA::newDefinitionCid;
  info.newDefinition = new NewACSEUserInformationForCSTA;
  info.newDefinition->cSTAVersion.SetBit(CSTAVersion::versionFour);
  EXPECT_EQ(EncodeValueHex(info), "A0 05 03 03 00 10 00");

  ACSEUserInformationForCSTA back;
  ASSERT_TRUE(DecodeValue(back, Hex("A0 05 03 03 00 10 00")).ok);
  ASSERT_EQ(back.choiceId, ACSEUserInformationForCSTA::newDefinitionCid);
  // Asks for bit 3 by number, not by name, which ties versionFour to its place on the wire: 0x10
  // is the fourth bit from the top.
  EXPECT_TRUE(back.newDefinition->cSTAVersion.GetBit(3));
  EXPECT_EQ(back.newDefinition->cSTAFunctionsRequiredByApplication, nullptr);
  EXPECT_EQ(back.newDefinition->cSTAPrivateDataVersionList, nullptr);
}

// The same columns as AcseCase, but octets holds a bare user information value without any unit
// around it.
struct InfoCase {
  const char* name;
  const char* octets;
  bool ok;
  const char* errorText;
};

class UserInformationCaseTest : public ::testing::TestWithParam<InfoCase> {};

// Stricter than the unit test above: an accepted value must encode to the very octets it came
// from, so accepted rows have to be written in the encoder's own form. ToHex(Hex(...)) only brings
// the row's text into the same spelling.
TEST_P(UserInformationCaseTest, Decodes) {
  ACSEUserInformationForCSTA info;
  Decoded d = DecodeValue(info, Hex(GetParam().octets));
  EXPECT_EQ(d.ok, GetParam().ok);
  EXPECT_EQ(d.errorText, GetParam().errorText);
  if (d.ok) {
    EXPECT_EQ(EncodeValueHex(info), ToHex(Hex(GetParam().octets)));
  }
}

// The new layout starts with A0, the old one with 30. SuppliedThenRequired puts A1 before A0, so
// the last two of its 9 octets find no member. EmptyVersionList must come back as A2 00, which
// shows that an empty list is kept apart from an absent one.
INSTANTIATE_TEST_SUITE_P(
    Layouts, UserInformationCaseTest,
    ::testing::Values(InfoCase{"OnlySupplied", "A0 07 03 03 00 10 00 A1 00", true, ""},
                      InfoCase{"SuppliedThenRequired", "A0 09 03 03 00 10 00 A1 00 A0 00", false,
                               kLength},
                      InfoCase{"EmptyVersionList", "A0 07 03 03 00 10 00 A2 00", true, ""},
                      InfoCase{"VersionList", "A0 0A 03 03 00 10 00 A2 03 02 01 05", true, ""},
                      InfoCase{"OldLayout", "30 09 03 03 00 10 00 30 00 30 00", true, ""},
                      // The octets after the value stand for what follows it in the enclosing unit.
                      InfoCase{"OldLayoutOneList", "30 07 03 03 00 10 00 30 00 05 00", false,
                               "ERROR - SEQUENCE is missing non-optional elmt "
                               "'cSTAFunctionsThatCanBeSupplied'.\n"},
                      InfoCase{"ForeignTag", "31 00", false, "ERROR - unexpected tag in CHOICE\n"}),
    korvane::testing::CaseNames());

// Bit strings keep their full size, trailing zeros included. In 03 80 three bits are unused,
// leaving five with the first set (monitorStart); in 06 40 six are unused, leaving two with the
// second set (versionTwo). The tag 84 replaces the usual 03.
TEST(UserInformationTest, FunctionalityAndPhaseTwoVersion) {
  CSTAFunctionality functionality;
  functionality.statusReportingServices = new StatusReportingServicesC2;
  functionality.statusReportingServices->SetBit(StatusReportingServicesC2::monitorStart);
  EXPECT_EQ(EncodeValueHex(functionality), "30 04 84 02 03 80");
  CSTAVersionC2 version;
  version.SetBit(CSTAVersionC2::versionTwo);
  EXPECT_EQ(EncodeValueHex(version), "03 02 06 40");
  // An empty sequence decodes because none of its members is mandatory.
  CSTAFunctionality empty;
  ASSERT_TRUE(DecodeValue(empty, Hex("30 00")).ok);
  EXPECT_EQ(Print(empty), "{ -- SEQUENCE -- \n\n}");  // the frame, no member line
}

}  // namespace
}  // namespace korvane::codec
