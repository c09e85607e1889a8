// Table-driven wire cases of the capability exchange types: each row decodes octets as one
// type and expects either a failure code with its error text, or a value that encodes back to
// the input (or to the given primitive, definite re-encoding) and copies deeply.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "korvane/asn1/warnings.h"
#include "korvane/codec_testing/wire_case.h"
#include "korvane/gen/csta_capability_lists.h"
#include "korvane/gen/csta_device_information.h"
#include "korvane/gen/csta_switching_function_caps.h"
#include "korvane/gen/csta_switching_function_devices.h"
#include "korvane/gen/csta_switching_function_devices_query.h"

namespace korvane::csta::test {

using namespace korvane::testing;  // NOLINT: the test helpers are the vocabulary here
namespace {

#define TYPE(T) Of<CSTA3V6::T>(#T)

const char* const kLength = "ERROR - Length discrepancy on sequence.\n";

std::string Missing(const char* member) {
  return std::string("ERROR - SEQUENCE is missing non-optional elmt '") + member + "'.\n";
}
std::string WrongTag(const char* type) { return std::string(type) + "::BDec: ERROR - wrong tag\n"; }
std::string Repeat(const char* octets, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += std::string(" ") + octets;
  return out;
}

std::vector<WireCase> Cases() {
  const std::string maxLengthZeros = "30 24" + Repeat("02 01 00", 12);
  const std::string thresholds144 = Repeat("02 01 05", 144);
  return {
      // service lists: empty, a member, members out of order, forms of the end
      {TYPE(CallControlServList), "30 00", 0, kSame},
      {TYPE(CallControlServList), "30 02 00 00", -104, kLength},
      {TYPE(CallControlServList), "30 05 80 03 00 FF FF", 0, kSame},
      {TYPE(CallControlServList), "30 80 00 00", 0, "30 00"},
      {TYPE(CallControlServList), "30 80 80 02 07 80 00 00", 0, "30 04 80 02 07 80"},
      {TYPE(CallControlServList), "30 80 99 01 00", -12, ""},  // [25] is past the last member
      {TYPE(CallControlServList), "31 00", -105, WrongTag("CallControlServList")},
      {TYPE(CallControlServList), "30 06 91 01 00 82 01 00", -104, kLength},
      {TYPE(CallControlServList), "30 06 AB 04 03 02 03 90", 0, "30 04 8B 02 03 90"},
      {TYPE(CallControlServList), "30 03 98 01 00", 0, kSame},   // [24] transferCall
      {TYPE(CallControlServList), "30 04 80 02 08 00", -1, ""},  // unused-bits octet above 7
      // a tag that fits no later member is read without its length: when it is the last
      // octet of the content the length still matches, otherwise the end-of-contents fails
      {TYPE(CallControlServList), "30 05 80 02 02 80 9A", 0, "30 04 80 02 02 80"},
      {TYPE(CallControlServList), "30 80 80 02 02 80 99 01 FF 00 00", -12, ""},
      {TYPE(CallControlServList), "30 06 80 02 02 80", -22, ""},  // the data ends early
      // after the last member no further tag is read
      {TYPE(MediaServList), "30 08 81 02 02 80 81 02 02 80", -112, kLength},
      {TYPE(MonitoringServList), "30 04 82 02 04 00", 0, kSame},
      {TYPE(MonitoringServList), "32 00", -138, WrongTag("MonitoringServList")},
      {TYPE(PhysDevServList), "30 04 96 02 01 FE", 0, kSame},
      {TYPE(PhysDevServList), "30 06 96 01 00 80 01 00", -147, kLength},
      {TYPE(RouteingServList), "30 02 05 00", -145, kLength},
      {TYPE(DeviceMaintEvtsList), "30 06 A2 04 03 02 06 C0", 0, "30 04 82 02 06 C0"},
      {TYPE(VendorSpecificEvtsList), "30 04 80 02 05 80", 0, kSame},
      {TYPE(VendorSpecificEvtsList), "30 04 80 02 07 80", 0, kSame},
      {TYPE(VendorSpecificEvtsList), "30 05 80 01 00 81 00", -157, kLength},
      // lists of lists
      {TYPE(LogDevEvtsList), "30 02 A4 00", 0, kSame},
      {TYPE(LogDevEvtsList), "30 80 A0 80 80 01 00 00 00 A4 80 00 00 00 00", 0,
       "30 07 A0 03 80 01 00 A4 00"},
      {TYPE(LogDevServList), "30 02 80 00", -128, kLength},
      {TYPE(LogDevServList), "30 07 A2 05 86 01 00 00 00", -116, kLength},
      // the list with a mandatory NULL
      {TYPE(CapExchangeServList), "30 02 05 00", 0, kSame},
      {TYPE(CapExchangeServList), "30 80 05 00 00 00", 0, "30 02 05 00"},
      {TYPE(CapExchangeServList), "30 0B 80 04 02 00 00 00 05 00 83 01 00", 0, kSame},
      {TYPE(CapExchangeServList), "30 04 82 02 02 00", -132, Missing("getSwitchingFunctionCaps")},
      {TYPE(CapExchangeServList), "30 02 25 00", -132, Missing("getSwitchingFunctionCaps")},
      {TYPE(CapExchangeServList), "30 03 05 01 00", -13, ""},
      {TYPE(CapExchangeServList), "30 00", -22, ""},  // the NULL is looked for past the end
      {TYPE(CapExchangeServList), "30 80 81 01 00 00 00", -132,
       Missing("getSwitchingFunctionCaps")},
      {TYPE(CapExchangeServList), "30 05 05 00 80 01 00", -133, kLength},
      // all four snapshot members are mandatory
      {TYPE(SnapshotServList), "30 0C 80 01 00 81 01 00 82 01 00 83 01 00", 0, kSame},
      {TYPE(SnapshotServList), "30 09 80 01 00 81 01 00 83 01 00", -141,
       Missing("snapshotCallData")},
      // media service entry
      {TYPE(MediaServiceCapsListSeq), "30 06 0A 01 01 01 01 00", 0, kSame},
      {TYPE(MediaServiceCapsListSeq), "30 0F 0A 01 01 02 01 03 24 04 04 02 61 62 01 01 FF", 0,
       "30 0D 0A 01 01 02 01 03 04 02 61 62 01 01 FF"},
      {TYPE(MediaServiceCapsListSeq), "30 03 02 01 01", -100, Missing("mediaServiceType")},
      {TYPE(MediaServiceCapsListSeq), "30 05 0A 01 01 05 00", -101,
       Missing("mediaStreamIDSupported")},
      // length limits and thresholds, told apart by position only
      {TYPE(MaxLengthParameters), maxLengthZeros, 0, kSame},
      {TYPE(MaxLengthParameters), "30 24" + Repeat("02 01 00", 11) + " 0A 01 00", -170,
       Missing("charactersToSend")},
      {TYPE(MaxLengthParameters), "30 25" + Repeat("02 01 00", 11) + " 02 02 00 80", 0, kSame},
      {TYPE(FilterThreshold), "30 82 01 B3" + thresholds144 + " 02 01 FF", 0, kSame},
      {TYPE(FilterThreshold), "30 82 01 B3" + thresholds144 + " 0A 01 00", -317,
       Missing("privateDataVersion")},
      {TYPE(FilterThreshold), "30 82 01 B4" + thresholds144 + " 02 01 00 00", -318, kLength},
      {TYPE(FilterThreshold), "30 82 01 B3 0A 01 00", -173, Missing("getLogicalDeviceInformation")},
      // device information
      {TYPE(GetLogicalDeviceInformationResult), "30 0D 01 01 00 03 02 06 00 01 01 00 0A 01 02", 0,
       kSame},
      {TYPE(GetLogicalDeviceInformationResult),
       "30 11 A3 02 04 00 01 01 00 03 02 06 00 01 01 00 0A 01 02", -103, "Unexpected Tag\n"},
      {TYPE(GetLogicalDeviceInformationResult),
       "30 16 A3 07 30 05 80 03 31 32 33 01 01 00 03 02 06 00 01 01 00 0A 01 02", 0, kSame},
      {TYPE(GetLogicalDeviceInformationResult),
       "30 10 01 01 00 03 02 06 00 01 01 00 0A 01 02 9E 01 00", -108, kLength},
      {TYPE(GetLogicalDeviceInformationResult), "30 0E 01 01 00 03 02 06 00 01 01 00 02 01 02",
       -107, Missing("appearanceType")},
      {TYPE(GetLogicalDeviceInformationResult),
       "30 0F 01 01 00 23 04 03 02 06 00 01 01 00 0A 01 09", 0,
       "30 0D 01 01 00 03 02 06 00 01 01 00 0A 01 09"},
      {TYPE(GetPhysicalDeviceInformationResult), "30 03 01 01 FF", 0, kSame},
      {TYPE(GetPhysicalDeviceInformationResult), "30 03 83 01 00", -103,
       Missing("hasLogicalElement")},
      {TYPE(GetPhysicalDeviceInformationResult), "30 09 A1 04 03 02 04 10 01 01 FF", 0,
       "30 07 81 02 04 10 01 01 FF"},
      {TYPE(GetPhysicalDeviceInformationResult), "30 07 01 01 FF 85 02 00 00", -104, kLength},
      {TYPE(GetPhysicalDeviceInformationArgument), "30 07 30 05 80 03 31 32 33", 0, kSame},
      {TYPE(GetPhysicalDeviceInformationArgument), "30 02 7E 00", -100, Missing("device")},
      // switching function devices
      {TYPE(GetSwitchingFunctionDevicesArgument), "30 00", 0, kSame},
      {TYPE(GetSwitchingFunctionDevicesArgument), "30 03 0A 01 08", 0, kSame},
      {TYPE(GetSwitchingFunctionDevicesArgument), "30 0A 0A 01 08 30 05 80 03 31 32 33", -103,
       kLength},
      {TYPE(GetSwitchingFunctionDevicesResult), "30 06 24 04 04 02 00 01", 0, "30 04 04 02 00 01"},
      {TYPE(GetSwitchingFunctionDevicesResult), "30 02 7E 00", -100, Missing("serviceCrossRefID")},
      {TYPE(SwitchingFunctionDevicesArgument), "30 09 04 02 00 01 01 01 FF 30 00", 0, kSame},
      {TYPE(SwitchingFunctionDevicesArgument), "30 0C 04 02 00 01 02 01 01 01 01 FF 30 00", 0,
       kSame},
      {TYPE(SwitchingFunctionDevicesArgument), "30 0C 04 02 00 01 80 01 01 01 01 FF 30 00", -104,
       Missing("lastSegment")},
      {TYPE(SwitchingFunctionDevicesArgument), "30 09 04 02 00 01 01 01 FF 31 00", -105,
       Missing("deviceList")},
      {TYPE(SwitchingFunctionDevicesArgument),
       "30 19 04 02 00 01 01 01 FF 30 10 31 0E 30 05 80 03 31 32 33 80 01 05 03 02 03 18", 0,
       "30 19 04 02 00 01 01 01 FF 30 10 30 0E 30 05 80 03 31 32 33 80 01 05 03 02 03 18"},
      {TYPE(DeviceListSeq), "30 09 30 05 80 03 31 32 33 84 00", -101, kLength},
      // the capability record's own types
      {TYPE(GetSwitchingFunctionCapsArgument), "05 00", 0, kSame},
      {TYPE(GetSwitchingFunctionCapsArgument), "7E 00", 0, kSame},
      {TYPE(GetSwitchingFunctionCapsArgument), "04 00", -100, "ERROR - unexpected tag in CHOICE\n"},
      // the record: callLinkageOptions after aCDModels is not recognised, and a later member
      // cannot stand in for maxLengthParameters
      {TYPE(GetSwitchingFunctionCapsResult),
       "30 21 16 00 16 00" + Repeat("03 01 00", 5) + " 0A 01 00 93 01 00 9C 01 00 0A 01 00 30 00",
       -115, Missing("connectionView")},
      {TYPE(GetSwitchingFunctionCapsResult),
       "30 1C 16 00 16 00" + Repeat("03 01 00", 5) + " 0A 01 00 0A 01 00 98 01 00", -116,
       Missing("maxLengthParameters")},
      {TYPE(ServEvtsList), "30 00", 0, kSame},
      {TYPE(ServEvtsList), "30 0A B7 08 A0 00 A2 04 82 02 06 00", 0, kSame},
      {TYPE(ServEvtsList), "30 04 A5 00 A4 00", -105, kLength},
  };
}

TEST(CapabilityWireCases, DecodeEncodeCopy) {
  korvane::asn1::AsnWarningCapture warnings;  // keeps the test output clean
  ExpectWireCases(Cases(), {.printsText = false});
}

TEST(CapabilityWireCases, SecondEndOfContentsOctetOnlyWarns) {
  korvane::asn1::AsnWarningCapture warnings;
  CSTA3V6::CallControlServList list;
  DecodeResult outcome = DecodeForTest(list, Hex("30 80 00 01"));
  EXPECT_EQ(outcome.code, 0);
  ASSERT_EQ(warnings.Lines().size(), 1u);
  EXPECT_EQ(warnings.Lines()[0], "Warning - second octet of EOC not zero");
  EXPECT_EQ(ToHex(Encode(list)), "30 00");
}

}  // namespace
}  // namespace korvane::csta::test
