// Every decode failure code of the service types, held against what the module compiler
// lists for the module text (korvane_asn1c --list-failures). The expected table is the
// failure table of each operation's module, in its class order.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "monitoring_test_util.h"

namespace {

using korvane::csta::testing::ListedFailures;

// Holds a hand-written table of decode failures, one row per module, code and site, and compares
// it with the listing that ListedFailures returns. The first test turns the table into nested maps
// and compares both ways, so a failure known to just one side is reported. The maps drop the row
// order and repeated rows, so the second test walks the table itself and requires the codes of
// each module to run down from -100 without a gap. A change in a module's members therefore has to
// be carried into the rows.
struct Site {
  // Repeated in every row, since the blank lines between groups mean nothing to the code. Both
  // tests turn it into a std::string key; the bare pointers would compare addresses, and equal
  // literals need not share one. A misspelt name in one row would create a module of its own,
  // which the count and the lookup in the first test would both catch.
  const char* module;
  // Unique only together with the module: -100 occurs once in every one of the 57 modules, for a
  // missing member in some and for a CHOICE or a length in others. Since the codes are negative, a
  // map sorted by code runs from the last failure of a module to its first, the reverse of the
  // table.
  int code;
  // Compared as a whole string, so spacing, case and the spelling of the class count. A failure of
  // a member reads like "EscapeArgument privateData: missing non-optional member", while one of
  // the whole class has no member name, like "EscapeArgument length discrepancy". "Unexpected Tag"
  // with capitals is the wrong element inside an explicit wrapper; "unexpected tag in CHOICE" is a
  // different failure.
  const char* site;  // class, then member and kind, as the listing words it
};

// Within a module the rows follow a pattern. A SEQUENCE class gives its member failures in member
// order, then the length discrepancy, then the wrong tag; a CHOICE class gives a single row.
// CSTA-cdr-report shows it: three missing members take -100 to -102, the length -103, the wrong
// tag -104 and the result CHOICE -105. The result class comes first in some modules, such as
// CSTA-data-collected. A new row in the middle moves every later code of its module down by one,
// and the failure rows in the other test files that quote those codes have to follow.
const Site kExpected[] = {
    {"CSTA-cdr-notification", -100, "CDRNotificationArgument cdrCrossRefID: missing non-optional member"},
    {"CSTA-cdr-notification", -101, "CDRNotificationArgument length discrepancy"},
    {"CSTA-cdr-notification", -102, "CDRNotificationArgument BDec: wrong tag"},
    {"CSTA-cdr-notification", -103, "CDRNotificationResult unexpected tag in CHOICE"},

    {"CSTA-cdr-report", -100, "CDRReportArgument cdrRrossRefID: missing non-optional member"},
    {"CSTA-cdr-report", -101, "CDRReportArgument numberOfRecordsSent: missing non-optional member"},
    {"CSTA-cdr-report", -102, "CDRReportArgument cdrInfo: missing non-optional member"},
    {"CSTA-cdr-report", -103, "CDRReportArgument length discrepancy"},
    {"CSTA-cdr-report", -104, "CDRReportArgument BDec: wrong tag"},
    {"CSTA-cdr-report", -105, "CDRReportResult unexpected tag in CHOICE"},

    {"CSTA-send-stored-cdr", -100, "SendStoredCDRArgument cdrRrossRefID: missing non-optional member"},
    {"CSTA-send-stored-cdr", -101, "SendStoredCDRArgument length discrepancy"},
    {"CSTA-send-stored-cdr", -102, "SendStoredCDRArgument BDec: wrong tag"},
    {"CSTA-send-stored-cdr", -103, "SendStoredCDRResult unexpected tag in CHOICE"},

    {"CSTA-start-cdr-transmission", -100, "StartCDRTransmissionArgument transferMode: missing non-optional member"},
    {"CSTA-start-cdr-transmission", -101, "StartCDRTransmissionArgument length discrepancy"},
    {"CSTA-start-cdr-transmission", -102, "StartCDRTransmissionArgument BDec: wrong tag"},
    {"CSTA-start-cdr-transmission", -103, "StartCDRTransmissionResult cdrRrossRefID: missing non-optional member"},
    {"CSTA-start-cdr-transmission", -104, "StartCDRTransmissionResult length discrepancy"},
    {"CSTA-start-cdr-transmission", -105, "StartCDRTransmissionResult BDec: wrong tag"},

    {"CSTA-stop-cdr-transmission", -100, "StopCDRTransmissionArgument cdrRrossRefID: missing non-optional member"},
    {"CSTA-stop-cdr-transmission", -101, "StopCDRTransmissionArgument length discrepancy"},
    {"CSTA-stop-cdr-transmission", -102, "StopCDRTransmissionArgument BDec: wrong tag"},
    {"CSTA-stop-cdr-transmission", -103, "StopCDRTransmissionResult unexpected tag in CHOICE"},

    {"CSTA-data-collected", -100, "DataCollectedResult unexpected tag in CHOICE"},
    {"CSTA-data-collected", -101, "DigitsData digitsDetected: missing non-optional member"},
    {"CSTA-data-collected", -102, "DigitsData length discrepancy"},
    {"CSTA-data-collected", -103, "DigitsData BDec: wrong tag"},
    {"CSTA-data-collected", -104, "TelTonesData toneDetected: missing non-optional member"},
    {"CSTA-data-collected", -105, "TelTonesData length discrepancy"},
    {"CSTA-data-collected", -106, "TelTonesData BDec: wrong tag"},
    {"CSTA-data-collected", -107, "DataCollectedArgument dcollCrossRefID: missing non-optional member"},
    {"CSTA-data-collected", -108, "DataCollectedArgument length discrepancy"},
    {"CSTA-data-collected", -109, "DataCollectedArgument BDec: wrong tag"},

    {"CSTA-data-collection-resumed", -100, "DataCollectionResumedArgument dcollCrossRefID: missing non-optional member"},
    {"CSTA-data-collection-resumed", -101, "DataCollectionResumedArgument length discrepancy"},
    {"CSTA-data-collection-resumed", -102, "DataCollectionResumedArgument BDec: wrong tag"},
    {"CSTA-data-collection-resumed", -103, "DataCollectionResumedResult unexpected tag in CHOICE"},

    {"CSTA-data-collection-suspended", -100, "DataCollectionSuspendedArgument dcollCrossRefID: missing non-optional member"},
    {"CSTA-data-collection-suspended", -101, "DataCollectionSuspendedArgument length discrepancy"},
    {"CSTA-data-collection-suspended", -102, "DataCollectionSuspendedArgument BDec: wrong tag"},
    {"CSTA-data-collection-suspended", -103, "DataCollectionSuspendedResult unexpected tag in CHOICE"},

    {"CSTA-resume-data-collection", -100, "ResumeDataCollectionArgument dcollCrossRefID: missing non-optional member"},
    {"CSTA-resume-data-collection", -101, "ResumeDataCollectionArgument length discrepancy"},
    {"CSTA-resume-data-collection", -102, "ResumeDataCollectionArgument BDec: wrong tag"},
    {"CSTA-resume-data-collection", -103, "ResumeDataCollectionResult unexpected tag in CHOICE"},

    {"CSTA-start-data-collection", -100, "StartDataCollectionResult dcollCrossRefID: missing non-optional member"},
    {"CSTA-start-data-collection", -101, "StartDataCollectionResult length discrepancy"},
    {"CSTA-start-data-collection", -102, "StartDataCollectionResult BDec: wrong tag"},
    {"CSTA-start-data-collection", -103, "CallObject unexpected tag in CHOICE"},
    {"CSTA-start-data-collection", -104, "DigitsReportingCriteria length discrepancy"},
    {"CSTA-start-data-collection", -105, "DigitsReportingCriteria BDec: wrong tag"},
    {"CSTA-start-data-collection", -106, "StartDataCollectionArgument object: missing non-optional member"},
    {"CSTA-start-data-collection", -107, "StartDataCollectionArgument length discrepancy"},
    {"CSTA-start-data-collection", -108, "StartDataCollectionArgument BDec: wrong tag"},

    {"CSTA-stop-data-collection", -100, "StopDataCollectionArgument dcollCrossRefID: missing non-optional member"},
    {"CSTA-stop-data-collection", -101, "StopDataCollectionArgument length discrepancy"},
    {"CSTA-stop-data-collection", -102, "StopDataCollectionArgument BDec: wrong tag"},
    {"CSTA-stop-data-collection", -103, "StopDataCollectionResult unexpected tag in CHOICE"},

    {"CSTA-suspend-data-collection", -100, "SuspendDataCollectionArgument dcollCrossRefID: missing non-optional member"},
    {"CSTA-suspend-data-collection", -101, "SuspendDataCollectionArgument length discrepancy"},
    {"CSTA-suspend-data-collection", -102, "SuspendDataCollectionArgument BDec: wrong tag"},
    {"CSTA-suspend-data-collection", -103, "SuspendDataCollectionResult unexpected tag in CHOICE"},

    {"CSTA-start-data-path", -100, "StartDataPathResult ioCrossRefID: missing non-optional member"},
    {"CSTA-start-data-path", -101, "StartDataPathResult length discrepancy"},
    {"CSTA-start-data-path", -102, "StartDataPathResult BDec: wrong tag"},
    {"CSTA-start-data-path", -103, "StartDataPathArgument object: missing non-optional member"},
    {"CSTA-start-data-path", -104, "StartDataPathArgument length discrepancy"},
    {"CSTA-start-data-path", -105, "StartDataPathArgument BDec: wrong tag"},

    {"CSTA-stop-data-path", -100, "StopDataPathArgument ioCrossRefID: missing non-optional member"},
    {"CSTA-stop-data-path", -101, "StopDataPathArgument length discrepancy"},
    {"CSTA-stop-data-path", -102, "StopDataPathArgument BDec: wrong tag"},
    {"CSTA-stop-data-path", -103, "StopDataPathResult unexpected tag in CHOICE"},

    {"CSTA-suspend-data-path", -100, "SuspendDataPathArgument ioCrossRefID: missing non-optional member"},
    {"CSTA-suspend-data-path", -101, "SuspendDataPathArgument length discrepancy"},
    {"CSTA-suspend-data-path", -102, "SuspendDataPathArgument BDec: wrong tag"},
    {"CSTA-suspend-data-path", -103, "SuspendDataPathResult unexpected tag in CHOICE"},

    {"CSTA-data-path-suspended", -100, "DataPathSuspendedArgument ioCrossRefID: missing non-optional member"},
    {"CSTA-data-path-suspended", -101, "DataPathSuspendedArgument length discrepancy"},
    {"CSTA-data-path-suspended", -102, "DataPathSuspendedArgument BDec: wrong tag"},
    {"CSTA-data-path-suspended", -103, "DataPathSuspendedResult unexpected tag in CHOICE"},

    {"CSTA-resume-data-path", -100, "ResumeDataPathArgument ioCrossRefID: missing non-optional member"},
    {"CSTA-resume-data-path", -101, "ResumeDataPathArgument length discrepancy"},
    {"CSTA-resume-data-path", -102, "ResumeDataPathArgument BDec: wrong tag"},
    {"CSTA-resume-data-path", -103, "ResumeDataPathResult unexpected tag in CHOICE"},

    {"CSTA-data-path-resumed", -100, "DataPathResumedArgument ioCrossRefID: missing non-optional member"},
    {"CSTA-data-path-resumed", -101, "DataPathResumedArgument length discrepancy"},
    {"CSTA-data-path-resumed", -102, "DataPathResumedArgument BDec: wrong tag"},
    {"CSTA-data-path-resumed", -103, "DataPathResumedResult unexpected tag in CHOICE"},

    {"CSTA-send-data", -100, "SendDataArgument ioCrossRefID: missing non-optional member"},
    {"CSTA-send-data", -101, "SendDataArgument ioData: missing non-optional member"},
    {"CSTA-send-data", -102, "SendDataArgument length discrepancy"},
    {"CSTA-send-data", -103, "SendDataArgument BDec: wrong tag"},
    {"CSTA-send-data", -104, "SendDataResult unexpected tag in CHOICE"},

    {"CSTA-send-multicast-data", -100, "SendMulticastDataResult unexpected tag in CHOICE"},
    {"CSTA-send-multicast-data", -101, "SendMulticastDataArgument ioCrossRefIDList: missing non-optional member"},
    {"CSTA-send-multicast-data", -102, "SendMulticastDataArgument length discrepancy"},
    {"CSTA-send-multicast-data", -103, "SendMulticastDataArgument BDec: wrong tag"},

    {"CSTA-send-broadcast-data", -100, "SendBroadcastDataArgument ioData: missing non-optional member"},
    {"CSTA-send-broadcast-data", -101, "SendBroadcastDataArgument length discrepancy"},
    {"CSTA-send-broadcast-data", -102, "SendBroadcastDataArgument BDec: wrong tag"},
    {"CSTA-send-broadcast-data", -103, "SendBroadcastDataResult unexpected tag in CHOICE"},

    {"CSTA-fast-data", -100, "FastDataResult unexpected tag in CHOICE"},
    {"CSTA-fast-data", -101, "DisplayAttribute length discrepancy"},
    {"CSTA-fast-data", -102, "DisplayAttribute BDec: wrong tag"},
    {"CSTA-fast-data", -103, "FastDataArgument object: missing non-optional member"},
    {"CSTA-fast-data", -104, "FastDataArgument length discrepancy"},
    {"CSTA-fast-data", -105, "FastDataArgument BDec: wrong tag"},

    {"CSTA-io-register", -100, "IORegisterArgument length discrepancy"},
    {"CSTA-io-register", -101, "IORegisterArgument BDec: wrong tag"},
    {"CSTA-io-register", -102, "IORegisterResult ioRegisterReqID: missing non-optional member"},
    {"CSTA-io-register", -103, "IORegisterResult length discrepancy"},
    {"CSTA-io-register", -104, "IORegisterResult BDec: wrong tag"},

    {"CSTA-io-register-abort", -100, "IORegisterAbortArgument ioRegisterReqID: missing non-optional member"},
    {"CSTA-io-register-abort", -101, "IORegisterAbortArgument length discrepancy"},
    {"CSTA-io-register-abort", -102, "IORegisterAbortArgument BDec: wrong tag"},

    {"CSTA-io-register-cancel", -100, "IORegisterCancelArgument ioRegisterReqID: missing non-optional member"},
    {"CSTA-io-register-cancel", -101, "IORegisterCancelArgument length discrepancy"},
    {"CSTA-io-register-cancel", -102, "IORegisterCancelArgument BDec: wrong tag"},
    {"CSTA-io-register-cancel", -103, "IORegisterCancelResult unexpected tag in CHOICE"},

    {"CSTA-escape", -100, "EscapeArgument escapeRegisterID: Unexpected Tag"},
    {"CSTA-escape", -101, "EscapeArgument privateData: missing non-optional member"},
    {"CSTA-escape", -102, "EscapeArgument length discrepancy"},
    {"CSTA-escape", -103, "EscapeArgument BDec: wrong tag"},
    {"CSTA-escape", -104, "EscapeResult unexpected tag in CHOICE"},

    {"CSTA-escape-register", -100, "EscapeRegisterArgument unexpected tag in CHOICE"},
    {"CSTA-escape-register", -101, "EscapeRegisterResult escapeRegisterID: Unexpected Tag"},
    {"CSTA-escape-register", -102, "EscapeRegisterResult escapeRegisterID: missing non-optional member"},
    {"CSTA-escape-register", -103, "EscapeRegisterResult length discrepancy"},
    {"CSTA-escape-register", -104, "EscapeRegisterResult BDec: wrong tag"},

    {"CSTA-escape-register-abort", -100, "EscapeRegisterAbortArgument escapeRegisterID: Unexpected Tag"},
    {"CSTA-escape-register-abort", -101, "EscapeRegisterAbortArgument escapeRegisterID: missing non-optional member"},
    {"CSTA-escape-register-abort", -102, "EscapeRegisterAbortArgument length discrepancy"},
    {"CSTA-escape-register-abort", -103, "EscapeRegisterAbortArgument BDec: wrong tag"},

    {"CSTA-escape-register-cancel", -100, "EscapeRegisterCancelArgument escapeRegisterID: Unexpected Tag"},
    {"CSTA-escape-register-cancel", -101, "EscapeRegisterCancelArgument escapeRegisterID: missing non-optional member"},
    {"CSTA-escape-register-cancel", -102, "EscapeRegisterCancelArgument length discrepancy"},
    {"CSTA-escape-register-cancel", -103, "EscapeRegisterCancelArgument BDec: wrong tag"},
    {"CSTA-escape-register-cancel", -104, "EscapeRegisterCancelResult unexpected tag in CHOICE"},

    {"CSTA-private-data-version-selection", -100, "PrivateDataVersionSelectionResult unexpected tag in CHOICE"},

    {"CSTA-monitor-start", -100, "MonitorStartArgument monitorObject: missing non-optional member"},
    {"CSTA-monitor-start", -101, "MonitorStartArgument length discrepancy"},
    {"CSTA-monitor-start", -102, "MonitorStartArgument BDec: wrong tag"},
    {"CSTA-monitor-start", -103, "MonitorStartResult crossRefIdentifier: missing non-optional member"},
    {"CSTA-monitor-start", -104, "MonitorStartResult length discrepancy"},
    {"CSTA-monitor-start", -105, "MonitorStartResult BDec: wrong tag"},

    {"CSTA-change-monitor-filter", -100, "ChangeMonitorFilterArgument crossRefIdentifier: missing non-optional member"},
    {"CSTA-change-monitor-filter", -101, "ChangeMonitorFilterArgument requestedFilterList: missing non-optional member"},
    {"CSTA-change-monitor-filter", -102, "ChangeMonitorFilterArgument length discrepancy"},
    {"CSTA-change-monitor-filter", -103, "ChangeMonitorFilterArgument BDec: wrong tag"},
    {"CSTA-change-monitor-filter", -104, "ChangeMonitorFilterResult length discrepancy"},
    {"CSTA-change-monitor-filter", -105, "ChangeMonitorFilterResult BDec: wrong tag"},

    {"CSTA-monitor-stop", -100, "MonitorStopArgument crossRefIdentifier: missing non-optional member"},
    {"CSTA-monitor-stop", -101, "MonitorStopArgument length discrepancy"},
    {"CSTA-monitor-stop", -102, "MonitorStopArgument BDec: wrong tag"},
    {"CSTA-monitor-stop", -103, "MonitorStopResult unexpected tag in CHOICE"},

    {"CSTA-snapshot-device", -100, "SnapshotDeviceResultChoice unexpected tag in CHOICE"},
    {"CSTA-snapshot-device", -101, "SnapshotDeviceArgument snapshotObject: missing non-optional member"},
    {"CSTA-snapshot-device", -102, "SnapshotDeviceArgument length discrepancy"},
    {"CSTA-snapshot-device", -103, "SnapshotDeviceArgument BDec: wrong tag"},
    {"CSTA-snapshot-device", -104, "SnapshotDeviceResult crossRefIDorSnapshotData: missing non-optional member"},
    {"CSTA-snapshot-device", -105, "SnapshotDeviceResult length discrepancy"},
    {"CSTA-snapshot-device", -106, "SnapshotDeviceResult BDec: wrong tag"},

    {"CSTA-snapshot-call", -100, "SnapshotCallResultChoice unexpected tag in CHOICE"},
    {"CSTA-snapshot-call", -101, "SnapshotCallArgument snapshotObject: missing non-optional member"},
    {"CSTA-snapshot-call", -102, "SnapshotCallArgument length discrepancy"},
    {"CSTA-snapshot-call", -103, "SnapshotCallArgument BDec: wrong tag"},
    {"CSTA-snapshot-call", -104, "SnapshotCallResult crossRefIDorSnapshotData: missing non-optional member"},
    {"CSTA-snapshot-call", -105, "SnapshotCallResult length discrepancy"},
    {"CSTA-snapshot-call", -106, "SnapshotCallResult BDec: wrong tag"},

    {"CSTA-snapshot-call-data", -100, "SnapshotCallDataArgument serviceCrossRefID: missing non-optional member"},
    {"CSTA-snapshot-call-data", -101, "SnapshotCallDataArgument lastSegment: missing non-optional member"},
    {"CSTA-snapshot-call-data", -102, "SnapshotCallDataArgument snapshotData: missing non-optional member"},
    {"CSTA-snapshot-call-data", -103, "SnapshotCallDataArgument length discrepancy"},
    {"CSTA-snapshot-call-data", -104, "SnapshotCallDataArgument BDec: wrong tag"},

    {"CSTA-snapshot-device-data", -100, "SnapshotDeviceDataArgument serviceCrossRefID: missing non-optional member"},
    {"CSTA-snapshot-device-data", -101, "SnapshotDeviceDataArgument lastSegment: missing non-optional member"},
    {"CSTA-snapshot-device-data", -102, "SnapshotDeviceDataArgument snapshotData: missing non-optional member"},
    {"CSTA-snapshot-device-data", -103, "SnapshotDeviceDataArgument length discrepancy"},
    {"CSTA-snapshot-device-data", -104, "SnapshotDeviceDataArgument BDec: wrong tag"},

    {"CSTA-change-sys-stat-filter", -100, "ChangeSysStatFilterArg sysStatRegisterID: missing non-optional member"},
    {"CSTA-change-sys-stat-filter", -101, "ChangeSysStatFilterArg requestedStatusFilter: missing non-optional member"},
    {"CSTA-change-sys-stat-filter", -102, "ChangeSysStatFilterArg length discrepancy"},
    {"CSTA-change-sys-stat-filter", -103, "ChangeSysStatFilterArg BDec: wrong tag"},
    {"CSTA-change-sys-stat-filter", -104, "ChangeSysStatFilterRes actualStatusFilter: missing non-optional member"},
    {"CSTA-change-sys-stat-filter", -105, "ChangeSysStatFilterRes length discrepancy"},
    {"CSTA-change-sys-stat-filter", -106, "ChangeSysStatFilterRes BDec: wrong tag"},

    {"CSTA-system-register", -100, "SystemRegisterArgument requestTypes: missing non-optional member"},
    {"CSTA-system-register", -101, "SystemRegisterArgument length discrepancy"},
    {"CSTA-system-register", -102, "SystemRegisterArgument BDec: wrong tag"},
    {"CSTA-system-register", -103, "SystemRegisterResult sysStatRegisterID: missing non-optional member"},
    {"CSTA-system-register", -104, "SystemRegisterResult length discrepancy"},
    {"CSTA-system-register", -105, "SystemRegisterResult BDec: wrong tag"},

    {"CSTA-system-register-abort", -100, "SystemRegisterAbortArgument sysStatRegisterID: missing non-optional member"},
    {"CSTA-system-register-abort", -101, "SystemRegisterAbortArgument length discrepancy"},
    {"CSTA-system-register-abort", -102, "SystemRegisterAbortArgument BDec: wrong tag"},

    {"CSTA-system-register-cancel", -100, "SystemRegisterCancelArgument sysStatRegisterID: missing non-optional member"},
    {"CSTA-system-register-cancel", -101, "SystemRegisterCancelArgument length discrepancy"},
    {"CSTA-system-register-cancel", -102, "SystemRegisterCancelArgument BDec: wrong tag"},
    {"CSTA-system-register-cancel", -103, "SystemRegisterCancelResult unexpected tag in CHOICE"},

    {"CSTA-request-sys-stat", -100, "RequestSysStatArg length discrepancy"},
    {"CSTA-request-sys-stat", -101, "RequestSysStatArg BDec: wrong tag"},
    {"CSTA-request-sys-stat", -102, "RequestSysStatRes systemStatus: missing non-optional member"},
    {"CSTA-request-sys-stat", -103, "RequestSysStatRes length discrepancy"},
    {"CSTA-request-sys-stat", -104, "RequestSysStatRes BDec: wrong tag"},

    {"CSTA-system-status", -100, "SystemStatusArg systemStatus: missing non-optional member"},
    {"CSTA-system-status", -101, "SystemStatusArg length discrepancy"},
    {"CSTA-system-status", -102, "SystemStatusArg BDec: wrong tag"},
    {"CSTA-system-status", -103, "SystemStatusRes unexpected tag in CHOICE"},

    {"CSTA-sw-function-caps-changed", -100, "SwFunctionCapsChangedArg length discrepancy"},
    {"CSTA-sw-function-caps-changed", -101, "SwFunctionCapsChangedArg BDec: wrong tag"},
    {"CSTA-sw-function-caps-changed", -102, "SwFunctionCapsChangedRes unexpected tag in CHOICE"},

    {"CSTA-sw-function-devices-changed", -100, "SwFunctionDevicesChangedArg length discrepancy"},
    {"CSTA-sw-function-devices-changed", -101, "SwFunctionDevicesChangedArg BDec: wrong tag"},
    {"CSTA-sw-function-devices-changed", -102, "SwFunctionDevicesChangedRes unexpected tag in CHOICE"},

    {"CSTA-concatenate-message", -100, "ConcatenateMessageResult concatenatedMessage: missing non-optional member"},
    {"CSTA-concatenate-message", -101, "ConcatenateMessageResult length discrepancy"},
    {"CSTA-concatenate-message", -102, "ConcatenateMessageResult BDec: wrong tag"},
    {"CSTA-concatenate-message", -103, "ConcatenateMessageArgument messagesToConcatenate: missing non-optional member"},
    {"CSTA-concatenate-message", -104, "ConcatenateMessageArgument length discrepancy"},
    {"CSTA-concatenate-message", -105, "ConcatenateMessageArgument BDec: wrong tag"},

    {"CSTA-delete-message", -100, "DeleteMessageArgument messageToBeDeleted: missing non-optional member"},
    {"CSTA-delete-message", -101, "DeleteMessageArgument length discrepancy"},
    {"CSTA-delete-message", -102, "DeleteMessageArgument BDec: wrong tag"},
    {"CSTA-delete-message", -103, "DeleteMessageResult unexpected tag in CHOICE"},

    {"CSTA-query-voice-attribute", -100, "QueryVoiceAttributeResult attribute: missing non-optional member"},
    {"CSTA-query-voice-attribute", -101, "QueryVoiceAttributeResult length discrepancy"},
    {"CSTA-query-voice-attribute", -102, "QueryVoiceAttributeResult BDec: wrong tag"},
    {"CSTA-query-voice-attribute", -103, "QueryVoiceAttributeArgument messageToQuery: missing non-optional member"},
    {"CSTA-query-voice-attribute", -104, "QueryVoiceAttributeArgument attributeToQuery: missing non-optional member"},
    {"CSTA-query-voice-attribute", -105, "QueryVoiceAttributeArgument length discrepancy"},
    {"CSTA-query-voice-attribute", -106, "QueryVoiceAttributeArgument BDec: wrong tag"},

    {"CSTA-synthesize-message", -100, "SynthesizeMessageArgument textToBeSynthesized: missing non-optional member"},
    {"CSTA-synthesize-message", -101, "SynthesizeMessageArgument length discrepancy"},
    {"CSTA-synthesize-message", -102, "SynthesizeMessageArgument BDec: wrong tag"},
    {"CSTA-synthesize-message", -103, "SynthesizeMessageResult synthesizedMessage: missing non-optional member"},
    {"CSTA-synthesize-message", -104, "SynthesizeMessageResult length discrepancy"},
    {"CSTA-synthesize-message", -105, "SynthesizeMessageResult BDec: wrong tag"},

    {"CSTA-record-message", -100, "RecordMessageArgument callToBeRecorded: missing non-optional member"},
    {"CSTA-record-message", -101, "RecordMessageArgument length discrepancy"},
    {"CSTA-record-message", -102, "RecordMessageArgument BDec: wrong tag"},
    {"CSTA-record-message", -103, "RecordMessageResult resultingMessage: missing non-optional member"},
    {"CSTA-record-message", -104, "RecordMessageResult length discrepancy"},
    {"CSTA-record-message", -105, "RecordMessageResult BDec: wrong tag"},

    {"CSTA-play-message", -100, "PlayMessageArgument messageToBePlayed: missing non-optional member"},
    {"CSTA-play-message", -101, "PlayMessageArgument overConnection: missing non-optional member"},
    {"CSTA-play-message", -102, "PlayMessageArgument length discrepancy"},
    {"CSTA-play-message", -103, "PlayMessageArgument BDec: wrong tag"},
    {"CSTA-play-message", -104, "PlayMessageResult unexpected tag in CHOICE"},

    {"CSTA-reposition", -100, "RepositionResult unexpected tag in CHOICE"},
    {"CSTA-reposition", -101, "Period unexpected tag in CHOICE"},
    {"CSTA-reposition", -102, "RepositionArgument connection: missing non-optional member"},
    {"CSTA-reposition", -103, "RepositionArgument periodOfReposition: missing non-optional member"},
    {"CSTA-reposition", -104, "RepositionArgument length discrepancy"},
    {"CSTA-reposition", -105, "RepositionArgument BDec: wrong tag"},

    {"CSTA-resume", -100, "ResumeArgument connection: missing non-optional member"},
    {"CSTA-resume", -101, "ResumeArgument length discrepancy"},
    {"CSTA-resume", -102, "ResumeArgument BDec: wrong tag"},
    {"CSTA-resume", -103, "ResumeResult unexpected tag in CHOICE"},

    {"CSTA-review", -100, "ReviewResult unexpected tag in CHOICE"},
    {"CSTA-review", -101, "PeriodToReview unexpected tag in CHOICE"},
    {"CSTA-review", -102, "ReviewArgument connection: missing non-optional member"},
    {"CSTA-review", -103, "ReviewArgument periodToReview: missing non-optional member"},
    {"CSTA-review", -104, "ReviewArgument length discrepancy"},
    {"CSTA-review", -105, "ReviewArgument BDec: wrong tag"},

    {"CSTA-set-voice-attribute", -100, "SetVoiveAttributeResult unexpected tag in CHOICE"},
    {"CSTA-set-voice-attribute", -101, "AttributeToSet unexpected tag in CHOICE"},
    {"CSTA-set-voice-attribute", -102, "SetVoiveAttributeArgument connection: missing non-optional member"},
    {"CSTA-set-voice-attribute", -103, "SetVoiveAttributeArgument attributeToSet: missing non-optional member"},
    {"CSTA-set-voice-attribute", -104, "SetVoiveAttributeArgument length discrepancy"},
    {"CSTA-set-voice-attribute", -105, "SetVoiveAttributeArgument BDec: wrong tag"},

    {"CSTA-stop", -100, "StopArgument connection: missing non-optional member"},
    {"CSTA-stop", -101, "StopArgument length discrepancy"},
    {"CSTA-stop", -102, "StopArgument BDec: wrong tag"},
    {"CSTA-stop", -103, "StopResult unexpected tag in CHOICE"},

    {"CSTA-suspend", -100, "SuspendArgument connection: missing non-optional member"},
    {"CSTA-suspend", -101, "SuspendArgument length discrepancy"},
    {"CSTA-suspend", -102, "SuspendArgument BDec: wrong tag"},
    {"CSTA-suspend", -103, "SuspendResult unexpected tag in CHOICE"},
};

// Compares in two passes, because neither is enough alone: the first finds modules, codes or texts
// that the listing lacks or words differently, the second finds modules that the table does not
// know. Conditions that would make the later steps meaningless or let a lookup throw are ASSERTs
// and end the test; the others are EXPECTs, so that one run reports as many differences as it can.
TEST(FailureListing, EveryCodeOfTheModulesIsTheTablesCode) {
  // Bound by const reference, which avoids copying the nested maps and stays valid for the whole
  // test whether the function returns a reference to lasting storage or a temporary.
  const auto& listed = ListedFailures();
  // An empty listing has nothing to compare. Without this check the run would stop at the first
  // module with "is not listed", which points at the module and not at the listing, and the second
  // loop would pass without having looked at anything.
  ASSERT_FALSE(listed.empty());
  // The name in angle brackets is no module but a reserved key; its entry 0 is text that becomes
  // the failure message. The at calls are reached only when the assertion fails, that is when the
  // key exists, so they do not throw in the normal case. Checked before the comparison, since the
  // key would otherwise surface as one more module that is listed but not expected, behind a row
  // of missing ones.
  ASSERT_EQ(listed.count("<compiler output>"), 0u) << listed.at("<compiler output>").at(0);

  // Module to code to site, the shape that lets a module's entry be compared with the listing's in
  // one step. The strings are owned copies, so equality goes by content and not by the address of
  // a literal. Sorting by key loses the order of the table, which is why the order has its own
  // test.
  std::map<std::string, std::map<int, std::string>> expected;
  // The first row of a module creates its inner map and later rows add to it, so the four
  // CSTA-cdr-notification rows become one entry with the codes -103 to -100. A second row with the
  // same module and code would silently replace the first one's text; the test of the code order
  // catches that, because it expects every further row of a module to be one lower.
  for (const Site& s : kExpected) expected[s.module][s.code] = s.site;
  // The loops below show that the table and the listing agree, but not that they are complete: a
  // module dropped from both would go unnoticed without a fixed number. It has to be raised when
  // an operation is added. The suffix makes the literal unsigned like size(), which avoids a
  // comparison of mixed signs. A failure here does not stop the comparison.
  EXPECT_EQ(expected.size(), 57u);  // one module per operation
  // Runs in alphabetical order of the module names, so the first difference reported need not be
  // the first in the table.
  for (const auto& [module, sites] : expected) {
    // Has to stop the test, because at in the next line throws std::out_of_range for an unknown
    // module. The price is that one missing module hides the results of those that sort after it.
    // A map holds a key at most once, so the count is either 0 or 1.
    ASSERT_EQ(listed.count(module), 1u) << module << " is not listed";
    // Compares the two inner maps as a whole: the same number of entries, the same codes and the
    // same texts. An extra listed code therefore fails as well: if the listing had a -104 for
    // CSTA-cdr-notification, the entry would differ although the four known codes match. Being an
    // EXPECT, it lets the loop go on to the next module.
    EXPECT_EQ(listed.at(module), sites) << module;
  }
  // The opposite direction. The loop above visits just the names in the table, so a module that
  // the listing has in addition would pass it unseen. The names are enough here, as the contents
  // of the shared modules have been compared already.
  for (const auto& [module, sites] : listed) {
    // Reports every surplus module and not just the first, since nothing after this line depends
    // on it. With the loop above it makes the two sets of names equal.
    EXPECT_EQ(expected.count(module), 1u) << module << " is listed but not expected";
  }
}

// Looks at the table alone and needs no listing. It guards what the maps of the first test cannot
// show: a repeated code, a gap, or rows out of order. It does not notice rows missing at the end
// of a module, since the codes before them still run without a gap; the comparison with the
// listing finds those.
TEST(FailureListing, CodesRunDownwardsFromMinus100InEachModule) {
  // Holds for each module the code that its next row must have. A module enters when its first row
  // is met. As the counters are kept by name, the rows of one module need not stand next to each
  // other; only their order among themselves counts.
  std::map<std::string, int> next;
  // Goes through the array and not through a map, because the order in which the rows are written
  // is the thing under test.
  for (const Site& s : kExpected) {
    // Adds the module with -100 if it is new; otherwise emplace leaves the stored code as it is
    // and returns an iterator to that entry. Either way the iterator points to the code due for
    // this row. A plain assignment would reset the counter on every row, and the second row of
    // each module would fail.
    auto [it, fresh] = next.emplace(s.module, -100);
    // The counter moves on by one whatever the row says, so a single mistyped code gives a single
    // failure. A row left out shifts the rest: without -102 in CSTA-cdr-report, the rows -103,
    // -104 and -105 would meet -102, -103 and -104, three failures whose first marks the gap. The
    // module and site are printed because a code alone does not identify a row.
    EXPECT_EQ(s.code, it->second) << s.module << ' ' << s.site;
    // The arrow binds tighter than the decrement, so this lowers the stored code and not the
    // iterator, and the change stays in the map for the module's next row. For
    // CSTA-cdr-notification the value goes from -100 to -101, -102 and -103 and ends at -104,
    // which no row of that module asks for. It has to come after the comparison, or the first row
    // would be held against -101.
    --it->second;
  }
}

}  // namespace
