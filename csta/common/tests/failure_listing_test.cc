// Every decode failure code of the common types, held against what the module compiler
// lists for the module text (korvane_asn1c --list-failures). The expected table is the
// failure table of each module, in its class order.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "korvane/codec_testing/failure_listing.h"
#include "listing_command.h"

namespace {

// One expected failure site. The three fields together identify a row, because codes restart in
// each module and the wording alone can repeat: UserData has the same wrong-tag text under -101
// and -102.
struct Site {
  // The key under which rows are grouped. It must be spelled as the listing spells the module
  // name, since the two are matched as exact strings.
  const char* module;
  // Unique only within one module: -100 stands for PublicTON in CSTA-device-identifiers and for
  // CSTAObject in CSTA-object.
  int code;
  const char* site;  // class, then member and kind, as the listing words it
};

// Row order within a module matters, because the comparison below is between vectors and not sets:
// two swapped rows fail even if both codes exist. A site added in the middle of a module therefore
// means renumbering every later row of that module, for example a new -104 pushes the old -104 to
// -105 and so on to the module's end. The order of the module blocks themselves has no effect, as
// rows are collected by module name.
const Site kExpected[] = {
    {"CSTA-device-identifiers", -100, "PublicTON unexpected tag in CHOICE"},
    {"CSTA-device-identifiers", -101, "PrivateTON unexpected tag in CHOICE"},
    {"CSTA-device-identifiers", -102, "DeviceIDChoice unexpected tag in CHOICE"},
    {"CSTA-device-identifiers", -103, "DeviceID deviceIdentifier: missing non-optional member"},
    {"CSTA-device-identifiers", -104, "DeviceID length discrepancy"},
    {"CSTA-device-identifiers", -105, "DeviceID BDec: wrong tag"},
    {"CSTA-device-identifiers", -106, "CallingDeviceID unexpected tag in CHOICE"},
    {"CSTA-device-identifiers", -107, "CallingDeviceID BDec: wrong tag"},
    {"CSTA-device-identifiers", -108, "CalledDeviceID unexpected tag in CHOICE"},
    {"CSTA-device-identifiers", -109, "CalledDeviceID BDec: wrong tag"},
    {"CSTA-device-identifiers", -110, "SubjectDeviceID unexpected tag in CHOICE"},
    {"CSTA-device-identifiers", -111, "SubjectDeviceID BDec: wrong tag"},
    {"CSTA-device-identifiers", -112, "RedirectionDeviceID unexpected tag in CHOICE"},
    {"CSTA-device-identifiers", -113, "RedirectionDeviceID BDec: wrong tag"},
    {"CSTA-device-identifiers", -114, "AssociatedCallingDeviceID unexpected tag in CHOICE"},
    {"CSTA-device-identifiers", -115, "AssociatedCallingDeviceID BDec: wrong tag"},
    {"CSTA-device-identifiers", -116, "AssociatedCalledDeviceID unexpected tag in CHOICE"},
    {"CSTA-device-identifiers", -117, "AssociatedCalledDeviceID BDec: wrong tag"},
    {"CSTA-device-identifiers", -118, "NetworkCallingDeviceID unexpected tag in CHOICE"},
    {"CSTA-device-identifiers", -119, "NetworkCallingDeviceID BDec: wrong tag"},
    {"CSTA-device-identifiers", -120, "NetworkCalledDeviceID unexpected tag in CHOICE"},
    {"CSTA-device-identifiers", -121, "NetworkCalledDeviceID BDec: wrong tag"},

    {"CSTA-extension-types", -100, "PrivateDataChoiceSeq manufacturer: missing non-optional member"},
    {"CSTA-extension-types", -101, "PrivateDataChoiceSeq pnPrivateData: missing non-optional member"},
    {"CSTA-extension-types", -102, "PrivateDataChoiceSeq length discrepancy"},
    {"CSTA-extension-types", -103, "PrivateDataChoiceSeq BDec: wrong tag"},
    {"CSTA-extension-types", -104, "IOServicesServPrivParams length discrepancy"},
    {"CSTA-extension-types", -105, "IOServicesServPrivParams BDec: wrong tag"},
    {"CSTA-extension-types", -106, "CapCategory unexpected tag in CHOICE"},
    {"CSTA-extension-types", -107, "PrivateDataChoiceSeq1 manufacturer: missing non-optional member"},
    {"CSTA-extension-types", -108, "PrivateDataChoiceSeq1 category: missing non-optional member"},
    {"CSTA-extension-types", -109, "PrivateDataChoiceSeq1 length discrepancy"},
    {"CSTA-extension-types", -110, "PrivateDataChoiceSeq1 BDec: wrong tag"},
    {"CSTA-extension-types", -111, "PrivateDataChoice unexpected tag in CHOICE"},
    {"CSTA-extension-types", -112, "CSTAPrivateData unexpected tag in CHOICE"},
    {"CSTA-extension-types", -113, "CSTACommonArguments length discrepancy"},
    {"CSTA-extension-types", -114, "CSTACommonArguments BDec: wrong tag"},

    {"CSTA-common-types", -100, "RouteingCrossRefID BDec: wrong tag"},
    {"CSTA-common-types", -101, "UserData BDec: wrong tag"},
    {"CSTA-common-types", -102, "UserData BDec: wrong tag"},
    {"CSTA-common-types", -103, "ForwardListSeq forwardStatus: missing non-optional member"},
    {"CSTA-common-types", -104, "ForwardListSeq length discrepancy"},
    {"CSTA-common-types", -105, "ForwardListSeq BDec: wrong tag"},
    {"CSTA-common-types", -106, "IOCrossRefID switchProvided: Unexpected Tag"},
    {"CSTA-common-types", -107, "IOCrossRefID computerProvided: Unexpected Tag"},
    {"CSTA-common-types", -108, "IOCrossRefID unexpected tag in CHOICE"},
    {"CSTA-common-types", -109, "RetryValue unexpected tag in CHOICE"},
    {"CSTA-common-types", -110, "DisplayAttributeList length discrepancy"},
    {"CSTA-common-types", -111, "DisplayAttributeList BDec: wrong tag"},
    {"CSTA-common-types", -112, "AttributeInfo unexpected tag in CHOICE"},
    {"CSTA-common-types", -113, "ControlData gender: missing non-optional member"},
    {"CSTA-common-types", -114, "ControlData language: missing non-optional member"},
    {"CSTA-common-types", -115, "ControlData length discrepancy"},
    {"CSTA-common-types", -116, "ControlData BDec: wrong tag"},

    {"CSTA-status-reporting", -100, "MonitorCrossRefID BDec: wrong tag"},
    {"CSTA-status-reporting", -101, "CallMediaInfoListSeq mediaServiceType: missing non-optional member"},
    {"CSTA-status-reporting", -102, "CallMediaInfoListSeq length discrepancy"},
    {"CSTA-status-reporting", -103, "CallMediaInfoListSeq BDec: wrong tag"},
    {"CSTA-status-reporting", -104, "DeviceMediaInfoListSeq length discrepancy"},
    {"CSTA-status-reporting", -105, "DeviceMediaInfoListSeq BDec: wrong tag"},
    {"CSTA-status-reporting", -106, "CallState unexpected tag in CHOICE"},
    {"CSTA-status-reporting", -107, "SnapshotDeviceResponseInfo connectionIdentifier: missing non-optional member"},
    {"CSTA-status-reporting", -108, "SnapshotDeviceResponseInfo localCallState: missing non-optional member"},
    {"CSTA-status-reporting", -109, "SnapshotDeviceResponseInfo length discrepancy"},
    {"CSTA-status-reporting", -110, "SnapshotDeviceResponseInfo BDec: wrong tag"},
    {"CSTA-status-reporting", -111, "SnapshotCallResponseInfo deviceOnCall: missing non-optional member"},
    {"CSTA-status-reporting", -112, "SnapshotCallResponseInfo length discrepancy"},
    {"CSTA-status-reporting", -113, "SnapshotCallResponseInfo BDec: wrong tag"},
    {"CSTA-status-reporting", -114, "MonitorFilter length discrepancy"},
    {"CSTA-status-reporting", -115, "MonitorFilter BDec: wrong tag"},

    {"CSTA-charging", -100, "NumberOfChargingUnitsSeq chargingUnits: missing non-optional member"},
    {"CSTA-charging", -101, "NumberOfChargingUnitsSeq length discrepancy"},
    {"CSTA-charging", -102, "NumberOfChargingUnitsSeq BDec: wrong tag"},
    {"CSTA-charging", -103, "NumberOfCurrencyUnits currencyType: missing non-optional member"},
    {"CSTA-charging", -104, "NumberOfCurrencyUnits currencyAmount: missing non-optional member"},
    {"CSTA-charging", -105, "NumberOfCurrencyUnits currencyMultiplier: missing non-optional member"},
    {"CSTA-charging", -106, "NumberOfCurrencyUnits length discrepancy"},
    {"CSTA-charging", -107, "NumberOfCurrencyUnits BDec: wrong tag"},
    {"CSTA-charging", -108, "NumberUnits unexpected tag in CHOICE"},
    {"CSTA-charging", -109, "ChargingInfo numberUnits: missing non-optional member"},
    {"CSTA-charging", -110, "ChargingInfo typeOfChargingInfo: missing non-optional member"},
    {"CSTA-charging", -111, "ChargingInfo length discrepancy"},
    {"CSTA-charging", -112, "ChargingInfo BDec: wrong tag"},

    {"CSTA-physical-device-values", -100, "AuditoryApparatusListSeq auditoryApparatus: missing non-optional member"},
    {"CSTA-physical-device-values", -101, "AuditoryApparatusListSeq auditoryApparatusType: missing non-optional member"},
    {"CSTA-physical-device-values", -102, "AuditoryApparatusListSeq speaker: missing non-optional member"},
    {"CSTA-physical-device-values", -103, "AuditoryApparatusListSeq microphone: missing non-optional member"},
    {"CSTA-physical-device-values", -104, "AuditoryApparatusListSeq hookswitch: missing non-optional member"},
    {"CSTA-physical-device-values", -105, "AuditoryApparatusListSeq hookswitchID: missing non-optional member"},
    {"CSTA-physical-device-values", -106, "AuditoryApparatusListSeq length discrepancy"},
    {"CSTA-physical-device-values", -107, "AuditoryApparatusListSeq BDec: wrong tag"},
    {"CSTA-physical-device-values", -108, "MicrophoneGain1 unexpected tag in CHOICE"},
    {"CSTA-physical-device-values", -109, "Volume unexpected tag in CHOICE"},

    {"CSTA-object", -100, "CSTAObject unexpected tag in CHOICE"},

    {"CSTA-connection-states", -100, "LocalConnectionState BDec: wrong tag"},
    {"CSTA-connection-states", -101, "ConnectionListSeqChoice1 unexpected tag in CHOICE"},
    {"CSTA-connection-states", -102, "ConnectionListSeqChoice unexpected tag in CHOICE"},
    {"CSTA-connection-states", -103, "ConnectionListSeq newConnection: Unexpected Tag"},
    {"CSTA-connection-states", -104, "ConnectionListSeq oldConnection: Unexpected Tag"},
    {"CSTA-connection-states", -105, "ConnectionListSeq length discrepancy"},
    {"CSTA-connection-states", -106, "ConnectionListSeq BDec: wrong tag"},

    {"CSTA-call-connection-identifiers", -100, "LocalDeviceID unexpected tag in CHOICE"},
    {"CSTA-call-connection-identifiers", -101, "ConnectionIDSeq callID: missing non-optional member"},
    {"CSTA-call-connection-identifiers", -102, "ConnectionIDSeq deviceID: missing non-optional member"},
    {"CSTA-call-connection-identifiers", -103, "ConnectionIDSeq length discrepancy"},
    {"CSTA-call-connection-identifiers", -104, "ConnectionIDSeq BDec: wrong tag"},
    {"CSTA-call-connection-identifiers", -105, "ConnectionID unexpected tag in CHOICE"},
    {"CSTA-call-connection-identifiers", -106, "ConnectionID BDec: wrong tag"},

    {"CSTA-media-services", -100, "ConnectionInformation length discrepancy"},
    {"CSTA-media-services", -101, "ConnectionInformation BDec: wrong tag"},
    {"CSTA-media-services", -102, "MediaCallCharacteristics mediaClass: missing non-optional member"},
    {"CSTA-media-services", -103, "MediaCallCharacteristics length discrepancy"},
    {"CSTA-media-services", -104, "MediaCallCharacteristics BDec: wrong tag"},

    {"CSTA-call-linkage", -100, "GlobalCallLinkageID unexpected tag in CHOICE"},
    {"CSTA-call-linkage", -101, "ThreadLinkageID unexpected tag in CHOICE"},
    {"CSTA-call-linkage", -102, "GlobalCallData globalCallLinkageID: missing non-optional member"},
    {"CSTA-call-linkage", -103, "GlobalCallData length discrepancy"},
    {"CSTA-call-linkage", -104, "GlobalCallData BDec: wrong tag"},
    {"CSTA-call-linkage", -105, "ThreadData threadLinkageID: missing non-optional member"},
    {"CSTA-call-linkage", -106, "ThreadData length discrepancy"},
    {"CSTA-call-linkage", -107, "ThreadData BDec: wrong tag"},
    {"CSTA-call-linkage", -108, "CallLinkageData globalCallData: missing non-optional member"},
    {"CSTA-call-linkage", -109, "CallLinkageData length discrepancy"},
    {"CSTA-call-linkage", -110, "CallLinkageData BDec: wrong tag"},
    {"CSTA-call-linkage", -111, "NetworkCapability networkType: missing non-optional member"},
    {"CSTA-call-linkage", -112, "NetworkCapability length discrepancy"},
    {"CSTA-call-linkage", -113, "NetworkCapability BDec: wrong tag"},
    {"CSTA-call-linkage", -114, "ProgressIndicator progressLocation: missing non-optional member"},
    {"CSTA-call-linkage", -115, "ProgressIndicator progressDescription: missing non-optional member"},
    {"CSTA-call-linkage", -116, "ProgressIndicator length discrepancy"},
    {"CSTA-call-linkage", -117, "ProgressIndicator BDec: wrong tag"},
    {"CSTA-call-linkage", -118, "ServicesPermitted callControlServices: missing non-optional member"},
    {"CSTA-call-linkage", -119, "ServicesPermitted callAssociatedServices: missing non-optional member"},
    {"CSTA-call-linkage", -120, "ServicesPermitted mediaAttachmentServices: missing non-optional member"},
    {"CSTA-call-linkage", -121, "ServicesPermitted routeingServices: missing non-optional member"},
    {"CSTA-call-linkage", -122, "ServicesPermitted voiceUnitServices: missing non-optional member"},
    {"CSTA-call-linkage", -123, "ServicesPermitted length discrepancy"},
    {"CSTA-call-linkage", -124, "ServicesPermitted BDec: wrong tag"},
    {"CSTA-call-linkage", -125, "CallLinkageDataList newCallLinkageData: missing non-optional member"},
    {"CSTA-call-linkage", -126, "CallLinkageDataList oldCallLinkageData: missing non-optional member"},
    {"CSTA-call-linkage", -127, "CallLinkageDataList length discrepancy"},
    {"CSTA-call-linkage", -128, "CallLinkageDataList BDec: wrong tag"},

    {"CSTA-call-detail-record", -100, "ChargedDevice unexpected tag in CHOICE"},
    {"CSTA-call-detail-record", -101, "NodeNumber length discrepancy"},
    {"CSTA-call-detail-record", -102, "NodeNumber BDec: wrong tag"},
    {"CSTA-call-detail-record", -103, "CDRInformationItem recordCreationTime: missing non-optional member"},
    {"CSTA-call-detail-record", -104, "CDRInformationItem operatorDevice: Unexpected Tag"},
    {"CSTA-call-detail-record", -105, "CDRInformationItem length discrepancy"},
    {"CSTA-call-detail-record", -106, "CDRInformationItem BDec: wrong tag"},
    {"CSTA-call-detail-record", -107, "CDRTimePeriod beginningOfCDR: missing non-optional member"},
    {"CSTA-call-detail-record", -108, "CDRTimePeriod endOfCDR: missing non-optional member"},
    {"CSTA-call-detail-record", -109, "CDRTimePeriod length discrepancy"},
    {"CSTA-call-detail-record", -110, "CDRTimePeriod BDec: wrong tag"},
};

// Modules without failure sites of their own: only enumerations and bit strings.
const char* const kSiteless[] = {"CSTA-device-classes", "CSTA-service-and-event-bits"};

// module -> lines "<code> <site>", as the compiler lists them.
korvane::testing::SiteLines ListFailures() {
  // The same captured text serves twice: it is parsed as the listing, and it is printed when the
  // exit status is wrong, so with the error stream merged in, a failed run can show its own
  // diagnostics.
  korvane::testing::CompilerRun run = korvane::testing::RunFailureListing(
      kAsn1Compiler, korvane::testing::ArgumentList(kListingArguments), /*mergeErrors=*/true);
  // This has to be an EXPECT: the ASSERT macros of GoogleTest return without a value, which a
  // function returning SiteLines cannot do. A non-zero status thus marks the test as failed, but
  // execution goes on to the parsing.
  EXPECT_EQ(run.status, 0) << run.output;
  // Reached after a failed run too, so the caller must be ready for a result that is empty or
  // holds something other than module listings.
  return korvane::testing::ParseCompilerListing(run.output);
}

// Compares table and listing in both directions. The first loop finds a module that is absent or
// whose lines differ, the second finds a listed module that the table does not know. One direction
// alone would let a newly added module pass unnoticed.
TEST(FailureListing, EveryCodeOfTheModulesIsTheTablesCode) {
  // Kept as a mutable copy because the lookups below use operator[], which a const map does not
  // offer.
  auto listed = ListFailures();
  // Stops here on an empty result, which gives one clear failure in place of a complaint about the
  // first expected module.
  ASSERT_FALSE(listed.empty());
  // The key in angle brackets is not a module name, and its presence fails the test with its first
  // line as the message. GoogleTest evaluates the streamed part only when the check fails, so
  // listed[...][0] is not reached while the key is absent; otherwise operator[] would insert an
  // empty vector and the index would run past its end.
  EXPECT_EQ(listed.count("<compiler output>"), 0u) << listed["<compiler output>"][0];

  // Rebuilds the table in the shape of the parsed listing, module to ordered lines, so that whole
  // vectors can be compared with one check.
  std::map<std::string, std::vector<std::string>> expected;
  for (const Site& s : kExpected) {
    // A fresh stream for each row keeps the text of earlier rows out of this one.
    std::ostringstream line;
    // Code, one space, then the site text: the first row becomes "-100 PublicTON unexpected tag in
    // CHOICE". The separator must agree with the form ParseCompilerListing returns, or every line
    // would differ.
    line << s.code << ' ' << s.site;
    // operator[] creates the module's vector at its first row, and push_back keeps the table order
    // on which the comparison relies.
    expected[s.module].push_back(line.str());
  }
  // The bare lookup is there for its side effect: operator[] inserts the module with an empty
  // vector. The module must then appear in the listing with no lines at all, and the reverse check
  // accepts its name.
  for (const char* module : kSiteless) expected[module];

  // From the table to the listing. The siteless modules take part here as well, with an empty
  // vector as their expected value.
  for (const auto& [module, lines] : expected) {
    // Has to come before the lookup on the next line, since operator[] would silently add a
    // missing module to the listing and compare an empty vector. For a siteless module that
    // comparison would even succeed, hiding that the module was never listed. As an ASSERT it also
    // ends the test at the first absent module.
    ASSERT_EQ(listed.count(module), 1u) << module << " is not listed";
    // Compares code, wording, order and number of lines at once. Being an EXPECT, it lets the loop
    // go on, so one run reports each listed module that differs.
    EXPECT_EQ(listed[module], lines) << module;
  }
  // From the listing back to the table, to catch modules that the first loop cannot see because it
  // walks only the expected names.
  for (const auto& [module, lines] : listed) {
    // rfind with start position 0 can match only at the beginning, so this is a prefix test:
    // "CSTA-object" passes, while a name with "CSTA-" further inside does not. Names without the
    // prefix are ignored, and so are the two modules excluded by name, which have no rows in this
    // table. A further CSTA module that this table does not cover needs its own exclusion here.
    if (module.rfind("CSTA-", 0) == 0 && module != "CSTA-security" && module != "CSTA-error-definition") {
      // Names each surplus module in turn, as the loop continues after a failure.
      EXPECT_EQ(expected.count(module), 1u) << module << " is listed but not expected";
    }
  }
}

// Checks the table against itself, without running the compiler, so a gap, a duplicate or a
// swapped row shows up here even when the compiler cannot be run.
TEST(FailureListing, CodesRunDownwardsFromMinus100InEachModule) {
  // For each module, the code that its next row must carry. One counter per module means the rows
  // need not be contiguous, only in order within their module.
  std::map<std::string, int> next;
  for (const Site& s : kExpected) {
    // emplace inserts -100 only when the module is new; for a known module it leaves the stored
    // counter alone and returns an iterator to it. The first row of a module is therefore held to
    // -100, and later rows to the running value.
    auto [it, fresh] = next.emplace(s.module, -100);
    // The counter does not adjust itself to the row it sees. If the row for -103 were missing,
    // -104 would be compared with -103, and the remaining rows of that module would fail too; the
    // first message is the one that shows where the gap is.
    EXPECT_EQ(s.code, it->second) << s.module << ' ' << s.site;
    // Changes the value inside the map through the iterator, so the step is remembered for the
    // module's next row: -100, then -101, then -102.
    --it->second;
  }
}

}  // namespace
