// The callbacks the provider hands the extension library (extension_entry_points.h gives
// their types). The library may call them from inside the provider's calls into it or from a
// thread of its own: each takes the provider lock itself (it is recursive), so the tables,
// the selected versions and the send queue are never touched unguarded, and TAPI's callbacks
// run under the lock as everywhere else.
//
// A switch index of 64 or more does nothing and gives false.
#pragma once

#include "korvane/codec/entry_points.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// The extension version of the extended-services devices: 0x40000 for node types 3 and 5,
// else 0x30000.
tapi::DWORD ExtendedServicesVersion(tapi::DWORD dwSystem);

extern "C" {

// TAPI's completion of dwRequestID: with lResult when it is negative (an error code), else 0.
tapi::BOOL fn_xlt_Async_Completion_Ext_Services_Line(tapi::DWORD dwSwitchID,
                                                     tapi::DWORD dwRequestID, tapi::LONG lResult);
tapi::BOOL fn_xlt_Async_Completion_Ext_Services_Phone(tapi::DWORD dwSwitchID,
                                                      tapi::DWORD dwRequestID, tapi::LONG lResult);

// LINE_DEVSPECIFIC, LINE_DEVSPECIFICFEATURE on the switch's extended-services line and
// PHONE_DEVSPECIFIC on its phone, with the three parameters: only when the device is open and
// its selected version is ExtendedServicesVersion; false otherwise.
tapi::BOOL fn_xlt_LineEventProc_DevSpecific(tapi::DWORD dwSwitchID, tapi::DWORD dwParam1,
                                            tapi::DWORD dwParam2, tapi::DWORD dwParam3);
tapi::BOOL fn_xlt_LineEventProc_DevSpecificFeature(tapi::DWORD dwSwitchID, tapi::DWORD dwParam1,
                                                   tapi::DWORD dwParam2, tapi::DWORD dwParam3);
tapi::BOOL fn_xlt_PhoneEventProc_DevSpecific(tapi::DWORD dwSwitchID, tapi::DWORD dwParam1,
                                             tapi::DWORD dwParam2, tapi::DWORD dwParam3);

// Encodes the library's message, traces it as sent and queues it on the switch's link under
// ASN1_REQID_EXTENSION_CSTA3; no invoke-table entry is made. Refused (false) when it does
// not encode, when the queue is at dwAsn1QueueMaxInvokePercentage or more (warning 2015), and
// in establish mode 2 while the link is down (error 1012, the switch as data).
tapi::BOOL fn_xlt_CSTAtoMorva_C3(tapi::DWORD dwSwitchID, const codec::CSTAMsg* message);

// StationSwitchID of the first configured station whose number equals deviceNumber, read
// within the 13 characters of a station number; 0xFFFFFFFF for none (and for null).
tapi::DWORD fn_xlt_GetMorvaIDForDevice(const char* deviceNumber);

}  // extern "C"

}  // namespace korvane::provider
