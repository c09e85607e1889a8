// System status types: exact octets, the two bit strings told apart by position, the bit
// order of StatusFilter against the values of SystemStatus, and the failures.
#include <gtest/gtest.h>

#include "monitoring_test_util.h"

namespace CSTA3V6 {
namespace {

using namespace korvane::csta::testing;  // NOLINT

// A register id of one octet, seen in the expected hex as 04 01 01. It is passed with its length,
// as it has no terminator.
const unsigned char kOne[] = {0x01};

// The rows hold the types whose octets are built from named values and bits. The calls after the
// table start from octets and add results, extensions and values without a name.
TEST(SystemStatusTypes, EncodeExactlyAndDecodeBack) {
  // The rows without members check that an object as constructed encodes to 30 00, so no optional
  // member may be set by default.
  ExpectEncodings({
      {"systemStatus normal",
       [] {
         // The status is an enumerated value, 0A 01 with the number itself, here 2 for normal. The
         // register id is an optional pointer and stays out while it is null.
         SystemStatusArg arg;
         arg.systemStatus = SystemStatus::normal;
         return EncodeHex(arg);
       },
       "30 03 0A 01 02", ExpectRoundTrip<SystemStatusArg>},
      {"systemStatus disabled with a register id",
       [] {
         // The register id comes first on the wire whatever the order of assignment. Its 3 octets
         // and the 3 of the status make the length 06.
         SystemStatusArg arg;
         arg.sysStatRegisterID = new AsnOcts(kOne, 1);
         arg.systemStatus = SystemStatus::disabled;
         return EncodeHex(arg);
       },
       "30 06 04 01 01 0A 01 04", ExpectRoundTrip<SystemStatusArg>},
      {"systemStatus result noData", [] { return EncodeHex(NoData<SystemStatusRes>()); }, "05 00",
       ExpectRoundTrip<SystemStatusRes>},
      {"systemStatus result extensions",
       [] {
         SystemStatusRes res;
         res.choiceId = SystemStatusRes::extensionsCid;
         res.extensions = new CSTACommonArguments;
         return EncodeHex(res);
       },
       "7E 00", ExpectRoundTrip<SystemStatusRes>},
      {"systemRegister with only systemStatus requested",
       [] {
         // The bit string is 03 02 04 80: two octets of content, of which the first says that 4
         // bits of the last are unused. That leaves 1000, four bits with systemStatus as the
         // first, and the zero bits after it are kept.
         SystemRegisterArgument arg;
         arg.requestTypes.SetBit(RequestTypes::systemStatus);
         return EncodeHex(arg);
       },
       "30 04 03 02 04 80", ExpectRoundTrip<SystemRegisterArgument>},
      {"systemRegister with a filter of normal and disabled",
       [] {
         // In 03 03 07 28 00 seven bits are unused, which leaves 9 of 16. 28 is 0010 1000, so bits
         // 2 and 4 are set, the same numbers that normal and disabled have as values of
         // SystemStatus. Both members carry the tag 03, so only their order tells the filter from
         // the request types.
         SystemRegisterArgument arg;
         arg.requestTypes.SetBit(RequestTypes::systemStatus);
         arg.requestedStatusFilter = new StatusFilter;
         arg.requestedStatusFilter->SetBit(StatusFilter::normal);
         arg.requestedStatusFilter->SetBit(StatusFilter::disabled);
         return EncodeHex(arg);
       },
       "30 09 03 02 04 80 03 03 07 28 00", ExpectRoundTrip<SystemRegisterArgument>},
      {"changeSysStatFilter",
       [] {
         // Despite its name, this filter is a single SystemStatus value, written 0A 01 02, and not
         // a StatusFilter bit string as in systemRegister. The failure table checks that a bit
         // string in this place is refused.
         ChangeSysStatFilterArg arg;
         arg.sysStatRegisterID = AsnOcts(kOne, 1);
         arg.requestedStatusFilter = SystemStatus::normal;
         return EncodeHex(arg);
       },
       "30 06 04 01 01 0A 01 02", ExpectRoundTrip<ChangeSysStatFilterArg>},
      {"requestSysStat without members", [] { return EncodeHex(RequestSysStatArg()); }, "30 00",
       ExpectRoundTrip<RequestSysStatArg>},
      {"swFunctionCapsChanged without members",
       [] { return EncodeHex(SwFunctionCapsChangedArg()); }, "30 00",
       ExpectRoundTrip<SwFunctionCapsChangedArg>},
      {"swFunctionDevicesChanged without members",
       [] { return EncodeHex(SwFunctionDevicesChangedArg()); }, "30 00",
       ExpectRoundTrip<SwFunctionDevicesChangedArg>},
  });
  // The same nine-bit filter as in the request, here as the optional member after the register id.
  ExpectRoundTrip<SystemRegisterResult>("30 08 04 01 01 03 03 07 28 00");
  ExpectRoundTrip<SystemRegisterCancelArgument>("30 03 04 01 01");
  ExpectRoundTrip<SystemRegisterAbortArgument>("30 05 04 01 01 7E 00");
  ExpectRoundTrip<RequestSysStatRes>("30 03 0A 01 08");
  ExpectRoundTrip<ChangeSysStatFilterRes>("30 03 0A 01 09");  // no name: decodes all the same

  // The end-of-contents follows the header at once, which is valid because no member is mandatory.
  // All 4 octets are consumed, and the value is written back in the short form.
  RequestSysStatArg indefinite;
  DecodeResult d = DecodeInto(Hex("30 80 00 00"), indefinite);
  ASSERT_EQ(d.code, 0) << d.errorText;
  EXPECT_EQ(d.octetsRead, 4u);
  EXPECT_EQ(EncodeHex(indefinite), "30 00");

  // Absent members must be null after decoding, not empty objects, since callers tell absence by
  // the pointer.
  RequestSysStatArg empty;
  ASSERT_EQ(DecodeInto(Hex("30 00"), empty).code, 0);
  EXPECT_EQ(empty.sysStatRegisterID, nullptr);
  EXPECT_EQ(empty.extensions, nullptr);
}

// As both bit strings of systemRegister share one tag, a wrong count shows only at the end. Of
// three equal strings, 4 octets each in a sequence of 12, the first becomes requestTypes, the
// second the filter, and the third is left over as a length discrepancy.
TEST(SystemStatusTypes, FailWithTheListedCodes) {
  // A sequence whose members are all optional cannot miss one, so in requestSysStat the first
  // code, -100, is already the length discrepancy: 0A 01 02 is the content of its result, not of
  // its argument. For systemStatus under A0 the content is right and the outer tag alone fails.
  // The choices in the results have no such tag check and report an unexpected tag instead.
  ExpectListedFailures({
      {"changeSysStatFilter with a bit-string filter", DecodeHex<ChangeSysStatFilterArg>,
       "30 07 04 01 01 03 02 00 20", "CSTA-change-sys-stat-filter", -101,
       "ChangeSysStatFilterArg requestedStatusFilter: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'requestedStatusFilter'."},
      {"changeSysStatFilter under a wrong tag", DecodeHex<ChangeSysStatFilterArg>, "31 00",
       "CSTA-change-sys-stat-filter", -103, "ChangeSysStatFilterArg BDec: wrong tag",
       "ChangeSysStatFilterArg::BDec: ERROR - wrong tag"},
      {"changeSysStatFilter result without a filter", DecodeHex<ChangeSysStatFilterRes>,
       "30 02 7E 00", "CSTA-change-sys-stat-filter", -104,
       "ChangeSysStatFilterRes actualStatusFilter: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'actualStatusFilter'."},
      {"systemRegister beginning with an OCTET STRING", DecodeHex<SystemRegisterArgument>,
       "30 03 04 01 01", "CSTA-system-register", -100,
       "SystemRegisterArgument requestTypes: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'requestTypes'."},
      {"systemRegister with three bit strings", DecodeHex<SystemRegisterArgument>,
       "30 0C 03 02 04 80 03 02 04 80 03 02 04 80", "CSTA-system-register", -101,
       "SystemRegisterArgument length discrepancy", "ERROR - Length discrepancy on sequence."},
      {"systemRegister result without an id", DecodeHex<SystemRegisterResult>, "30 04 03 02 04 80",
       "CSTA-system-register", -103,
       "SystemRegisterResult sysStatRegisterID: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'sysStatRegisterID'."},
      {"systemRegisterAbort without an id", DecodeHex<SystemRegisterAbortArgument>, "30 02 7E 00",
       "CSTA-system-register-abort", -100,
       "SystemRegisterAbortArgument sysStatRegisterID: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'sysStatRegisterID'."},
      {"systemRegisterCancel result of another tag", DecodeHex<SystemRegisterCancelResult>, "04 00",
       "CSTA-system-register-cancel", -103, "SystemRegisterCancelResult unexpected tag in CHOICE",
       "ERROR - unexpected tag in CHOICE"},
      {"requestSysStat with a stray element", DecodeHex<RequestSysStatArg>, "30 03 0A 01 02",
       "CSTA-request-sys-stat", -100, "RequestSysStatArg length discrepancy",
       "ERROR - Length discrepancy on sequence."},
      {"requestSysStat result length discrepancy", DecodeHex<RequestSysStatRes>,
       "30 06 0A 01 02 04 01 00", "CSTA-request-sys-stat", -103,
       "RequestSysStatRes length discrepancy", "ERROR - Length discrepancy on sequence."},
      {"systemStatus without a status", DecodeHex<SystemStatusArg>, "30 05 04 01 01 7E 00",
       "CSTA-system-status", -100, "SystemStatusArg systemStatus: missing non-optional member",
       "ERROR - SEQUENCE is missing non-optional elmt 'systemStatus'."},
      {"systemStatus under a wrong tag", DecodeHex<SystemStatusArg>, "A0 03 0A 01 02",
       "CSTA-system-status", -102, "SystemStatusArg BDec: wrong tag",
       "SystemStatusArg::BDec: ERROR - wrong tag"},
      {"systemStatus result of an OCTET STRING", DecodeHex<SystemStatusRes>, "04 01 01",
       "CSTA-system-status", -103, "SystemStatusRes unexpected tag in CHOICE",
       "ERROR - unexpected tag in CHOICE"},
      {"swFunctionCapsChanged result of another tag", DecodeHex<SwFunctionCapsChangedRes>, "04 00",
       "CSTA-sw-function-caps-changed", -102, "SwFunctionCapsChangedRes unexpected tag in CHOICE",
       "ERROR - unexpected tag in CHOICE"},
      {"swFunctionDevicesChanged under a wrong tag", DecodeHex<SwFunctionDevicesChangedArg>,
       "31 00", "CSTA-sw-function-devices-changed", -101,
       "SwFunctionDevicesChangedArg BDec: wrong tag",
       "SwFunctionDevicesChangedArg::BDec: ERROR - wrong tag"},
  });
}

// The same condition is spelled messageLost as a bit and messagesLost as a value. Each type prints
// its own name, so the two must not be merged.
TEST(SystemStatusTypes, PrintNamesTheBitsAndValuesTheirOwnWay) {
  SystemRegisterArgument arg;
  arg.requestTypes.SetBit(RequestTypes::systemStatus);
  arg.requestedStatusFilter = new StatusFilter;
  // Bit 3, with partiallyDisabled as bit 5. Counted from 0 at the left, that gives 000101000, and
  // the names are listed in the order of the bits.
  arg.requestedStatusFilter->SetBit(StatusFilter::messageLost);
  arg.requestedStatusFilter->SetBit(StatusFilter::partiallyDisabled);
  EXPECT_EQ(PrintText(arg),
            "{ -- SEQUENCE -- \n"
            "    requestTypes = '1000'B -- NrBits = 4 --\n"
            "    { -- true bits -- \n"
            "        systemStatus\n"
            "    },\n"
            "    requestedStatusFilter = '000101000'B -- NrBits = 9 --\n"
            "    { -- true bits -- \n"
            "        messageLost,\n"
            "        partiallyDisabled\n"
            "    }\n"
            "}");

  SystemStatusArg status;
  status.systemStatus = SystemStatus::messagesLost;
  // The value 3 is the position of the matching bit above. An enumerated value prints as number
  // and name on one line, without the block of true bits.
  EXPECT_EQ(PrintText(status), "{ -- SEQUENCE -- \n    systemStatus = 3 (messagesLost)\n}");
}

}  // namespace
}  // namespace CSTA3V6
