// Escape and private-data version types: the [0] wrapper of the register identifier, the
// mandatory private data, the result CHOICEs and the trace text.
#include <gtest/gtest.h>

#include "monitoring_test_util.h"

namespace CSTA3V6 {
namespace {

using namespace korvane::csta::testing;  // NOLINT

// Checks the escape and private-data version types through the same steps of building, encoding,
// decoding and comparing. The register identifier is the special case: it has an explicit [0]
// wrapper, so A0 encloses a complete OCTET STRING, as in A0 03 04 01 AB. That gives it two ways to
// fail, a missing wrapper and a wrong element inside the wrapper, and the failure rows keep them
// apart. In EscapeArgument the identifier is optional and the private data mandatory.
const unsigned char kRegister[] = {0xAB};

// Returns a new object with choiceId and the string pointer set as a pair. The caller hands it to
// a privateData member, and no test here deletes it. The string alternative carries a plain OCTET
// STRING tag, so "AB" encodes as 04 02 41 42.
CSTAPrivateData* NewStringData(const char* text) {
  auto* data = new CSTAPrivateData;
  data->choiceId = CSTAPrivateData::stringCid;
  data->string = new AsnOcts(text);
  return data;
}

TEST(EscapeTypes, EncodeExactlyAndDecodeBack) {
  ExpectEncodings({
      {"escapeRegisterCancel argument",
       [] {
         EscapeRegisterCancelArgument arg;
         // Mandatory here and held by value, whereas EscapeArgument holds the same identifier by
         // pointer because it may be absent.
         arg.escapeRegisterID = EscapeRegisterID(kRegister, 1);
         return EncodeHex(arg);
       },
       "30 05 A0 03 04 01 AB", ExpectRoundTrip<EscapeRegisterCancelArgument>},
      {"escape argument with only string private data",
       [] {
         EscapeArgument arg;
         arg.privateData = NewStringData("AB");
         return EncodeHex(arg);
       },
       "30 04 04 02 41 42", ExpectRoundTrip<EscapeArgument>},
      {"escape argument with a register identifier",
       [] {
         EscapeArgument arg;
         // The wrapped identifier takes 5 octets and the private data 04 01 41 takes 3, hence the
         // length 08.
         arg.escapeRegisterID = new EscapeRegisterID(kRegister, 1);
         arg.privateData = NewStringData("A");
         return EncodeHex(arg);
       },
       "30 08 A0 03 04 01 AB 04 01 41", ExpectRoundTrip<EscapeArgument>},
      {"escape result noData", [] { return EncodeHex(NoData<EscapeResult>()); }, "05 00",
       ExpectRoundTrip<EscapeResult>},
      {"escapeRegister result",
       [] {
         EscapeRegisterResult res;
         res.escapeRegisterID = EscapeRegisterID(kRegister, 1);
         return EncodeHex(res);
       },
       "30 05 A0 03 04 01 AB", ExpectRoundTrip<EscapeRegisterResult>},
      {"privateDataVersionSelection result noData",
       [] { return EncodeHex(NoData<PrivateDataVersionSelectionResult>()); }, "05 00",
       ExpectRoundTrip<PrivateDataVersionSelectionResult>},
  });
  // This argument is itself a CHOICE and no SEQUENCE, so a bare NULL is a complete message.
  ExpectRoundTrip<EscapeRegisterArgument>("05 00");
  ExpectRoundTrip<EscapeRegisterArgument>("7E 00");
  ExpectRoundTrip<EscapeRegisterAbortArgument>("30 05 A0 03 04 01 AB");
  // The 30 00 is a security element that is present but empty, and the round trip has to keep it
  // before the private data.
  ExpectRoundTrip<EscapeArgument>("30 06 30 00 04 02 41 42");

  // An indefinite wrapper and a constructed identifier decode to the definite value.
  EscapeRegisterAbortArgument abort;
  // Three levels are open at once: the sequence 30 80, the wrapper A0 80 and a constructed OCTET
  // STRING 24 80 holding the segment 04 01 AB. The three 00 00 pairs close them from the inside
  // out, so each level must consume exactly one pair.
  ASSERT_EQ(DecodeInto(Hex("30 80 A0 80 24 80 04 01 AB 00 00 00 00 00 00"), abort).code, 0);
  EXPECT_EQ(EncodeHex(abort), "30 05 A0 03 04 01 AB");

  EscapeRegisterArgument registered;
  ASSERT_EQ(DecodeInto(Hex("7E 00"), registered).code, 0);
  // Must hold before the next lines follow the extensions pointer, which belongs to this
  // alternative.
  ASSERT_EQ(registered.choiceId, EscapeRegisterArgument::extensionsCid);
  // An empty extension element yields an object with both of its members unset, not a null
  // extensions pointer.
  EXPECT_EQ(registered.extensions->security, nullptr);
  EXPECT_EQ(registered.extensions->privateData, nullptr);
}

TEST(EscapeTypes, FailWithTheListedCodes) {
  // Once A0 is seen the decoder is committed to the identifier, so an INTEGER inside it gives
  // Unexpected Tag, -100 for EscapeArgument. Without the wrapper, as in the 30 03 04 01 AB row,
  // the member counts as missing. A missing privateData gives -101 whether the register identifier
  // or the security element came before it: the code belongs to the member and not to the
  // position.
  ExpectListedFailures({
      {"escape with an INTEGER inside the register wrapper", DecodeHex<EscapeArgument>,
       "30 08 A0 03 02 01 01 04 01 41", "CSTA-escape", -100,
       "EscapeArgument escapeRegisterID: Unexpected Tag", "Unexpected Tag"},
      {"escape with an INTEGER where privateData is due", DecodeHex<EscapeArgument>,
       "30 08 A0 03 04 01 AB 02 01 01", "CSTA-escape", -101,
       "EscapeArgument privateData: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'privateData'."},
      {"escape with an INTEGER after security", DecodeHex<EscapeArgument>, "30 05 30 00 02 01 01",
       "CSTA-escape", -101, "EscapeArgument privateData: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'privateData'."},
      {"escape with a stray element", DecodeHex<EscapeArgument>, "30 06 04 01 41 02 01 01",
       "CSTA-escape", -102, "EscapeArgument length discrepancy",
       "ERROR - Length discrepancy on sequence."},
      {"escape under a wrong tag", DecodeHex<EscapeArgument>, "A0 00", "CSTA-escape", -103,
       "EscapeArgument BDec: wrong tag", "EscapeArgument::BDec: ERROR - wrong tag"},
      {"escape result of another tag", DecodeHex<EscapeResult>, "30 00", "CSTA-escape", -104,
       "EscapeResult unexpected tag in CHOICE", "ERROR - unexpected tag in CHOICE"},
      {"escapeRegister argument of another tag", DecodeHex<EscapeRegisterArgument>, "04 00",
       "CSTA-escape-register", -100, "EscapeRegisterArgument unexpected tag in CHOICE",
       "ERROR - unexpected tag in CHOICE"},
      {"escapeRegister result with a wrong inner tag", DecodeHex<EscapeRegisterResult>,
       "30 05 A0 03 02 01 01", "CSTA-escape-register", -101,
       "EscapeRegisterResult escapeRegisterID: Unexpected Tag", "Unexpected Tag"},
      {"escapeRegister result without an identifier", DecodeHex<EscapeRegisterResult>,
       "30 02 7E 00", "CSTA-escape-register", -102,
       "EscapeRegisterResult escapeRegisterID: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'escapeRegisterID'."},
      {"escapeRegisterAbort with the identifier unwrapped", DecodeHex<EscapeRegisterAbortArgument>,
       "30 03 04 01 AB", "CSTA-escape-register-abort", -101,
       "EscapeRegisterAbortArgument escapeRegisterID: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'escapeRegisterID'."},
      {"escapeRegisterCancel under a wrong tag", DecodeHex<EscapeRegisterCancelArgument>, "31 00",
       "CSTA-escape-register-cancel", -103, "EscapeRegisterCancelArgument BDec: wrong tag",
       "EscapeRegisterCancelArgument::BDec: ERROR - wrong tag"},
      {"escapeRegisterCancel result of another tag", DecodeHex<EscapeRegisterCancelResult>,
       "0A 01 00", "CSTA-escape-register-cancel", -104,
       "EscapeRegisterCancelResult unexpected tag in CHOICE", "ERROR - unexpected tag in CHOICE"},
      {"version selection result of another tag", DecodeHex<PrivateDataVersionSelectionResult>,
       "02 01 03", "CSTA-private-data-version-selection", -100,
       "PrivateDataVersionSelectionResult unexpected tag in CHOICE",
       "ERROR - unexpected tag in CHOICE"},
  });
}

TEST(EscapeTypes, PrintSeparatesThePresentMembers) {
  EscapeArgument arg;
  arg.security = new CSTASecurityData;
  arg.security->messageSequenceNumber = new AsnInt(7);
  arg.privateData = NewStringData("A");
  // A nested SEQUENCE puts its name on a line of its own and indents its braces, while a CHOICE
  // stays on one line as privateData.string, with text and hex side by side. The comma follows the
  // closing brace of security directly, because the unset register identifier between the two
  // members prints nothing.
  EXPECT_EQ(PrintText(arg),
            "{ -- SEQUENCE -- \n"
            "    security\n"
            "    { -- SEQUENCE -- \n"
            "        messageSequenceNumber = 7\n"
            "    },\n"
            "    privateData.string = \"A\" '41'H\n"
            "}");
}

}  // namespace
}  // namespace CSTA3V6
