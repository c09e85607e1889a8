// The provider's message table: the categories and message texts of its event source.
#include "korvane/provider/event_log.h"

namespace korvane::provider {
namespace {

// Pairs the numbers that callers log with their texts. The numbers are a contract with the code
// that writes events: the formatter's error handler logs category 22 with event 1026 or 1027, and
// the trace library's load report uses category 12 with event 4001. Renumbering an entry here
// therefore means changing its callers too.
platform::MessageTable BuildTable() {
  platform::MessageTable table;
  // Each number is written out and the sequence has gaps, 2 and 8 for example, so a category's
  // number cannot be worked out from its place in the list. Give a new entry an unused number and
  // leave the existing ones alone, since callers pass them as plain constants.
  table.categories = {
      {1, "CSTA"},
      {3, "Extension"},
      {4, "OstrelDB"},
      {5, "Status"},
      {6, "ASN.1"},
      {7, "Consistency Check"},
      {9, "Version"},
      {10, "COM"},
      {11, "Skivlo"},
      {12, "Load Address"},
      {13, "PID/TID"},
      {14, "Timer"},
      {15, "Display"},
      {19, "UI Config Change"},
      {20, "Neutral Line"},
      {21, "DataBase Access"},
      {22, "wsprintf"},
      {23, "QVR"},
      {24, "Normal Line"},
      {25, "PrivPartnerDevice"},
      {26, "REINIT"},
      {27, "ACD Proxy"},
      {28, "Resource unavailable"},
      {29, "CAT_LAST_ENTRY"},
  };
  // %1 marks where the first insertion string goes. For event 4001 the caller passes the library
  // name, a colon and the address, which gives "Load Address for" followed by that text. Texts
  // without %1, such as 1001 and 2014, have no place for an insertion. Errors lie in the 1000s,
  // warnings in the 2000s and information in the 4000s, but the caller passes the event type
  // separately, so number and type must be kept in step by hand. Some texts occur under two
  // numbers, such as 1007 and 2007, so identify an event by number.
  table.messages = {
      // Errors.
      {1001, "CSTA Link interrupted"},
      {1002, "Asnel%1.LIB: ASN1Stream decode FAILED"},
      {1003, "PBX: CSTA Phase %1 ROSE-reject"},
      {1004, "Asn1Connection: Create FAILED"},
      {1005, "OSDB: %1"},
      {1006, "Asn1Connector: dwSwitchID not found %1"},
      {1007, "Consistency Check: %1"},
      {1009, "Asn1Connector::OnDisconnect: %1"},
      {1010, "Asn1Connector::GetInterfacePtr: %1"},
      {1011, "COM: %1"},
      {1012, "Kavex?.DLL: %1"},
      {1013, "Asn1Connector::OnReceive: %1"},
      {1014, "Asn1Connector::OnSend: %1"},
      {1015, "CSTA: unknown ROSE-result %1"},
      {1016, "%1 FAILED(HRESULT)"},
      {1017, "%1"},
      {1018, "%1"},
      {1025, "DataBase Access: %1"},
      {1026, "wsprintf: additional argument list count doesn't match with FormatString: %1"},
      {1027, "wsprintf: this argument list is not yet implemented, FormatString: %1"},
      {1028, "QVR (OpenSCManager): %1"},
      {1029, "QVR (OpenService): %1"},
      {1030, "QVR (QueryServiceStatus): %1"},
      {1031, "QVR (StartService): %1"},
      {1032, "ACSE authentication: %1"},
      {1034, "Exception catched while processing ASN1Stream from dwSwitchID = %1"},
      {1035, "PrivPartnerDevice: %1"},
      {1036, "ACD Proxy (OpenSCManager): %1"},
      {1037, "ACD Proxy (OpenService): %1"},
      {1038, "ACD Proxy (QueryServiceStatus): %1"},
      {1039, "ACD Proxy (QueryServiceConfig): %1"},
      {1040, "ACD Proxy (StartService): %1"},
      {1041,
       "Resource unavailable: MAX_CALLS exceeded %1. This is most probably caused by a faulty "
       "TAPI application that doesn't do lineDeallocateCall(). The attched binary data contains "
       "the call states (DWORD) for all call handles."},
      // Warnings.
      {2001, "Kavex?.DLL: %1"},
      {2004, "CSTA-Link could not be established%1"},
      {2005, "Limit for SetDisplay exceeded: %1"},
      {2006, "WaitForSingle/MultipleObject(s): WAIT_TIMEOUT in %1"},
      {2007, "Consistency Check: %1"},
      {2008, "WaitForSingle/MultipleObject(s): WAIT_FAILED in %1"},
      {2009, "Asn1Connector::OnError: %1"},
      {2010, "CSTA: unknown ROSE-result %1"},
      {2011, "Skivlo?.DLL: %1"},
      {2012, "DataBase Access: %1"},
      {2013, "PrivPartnerDevice: %1"},
      {2014, "Reinit of TAPI-Interface of all attached Applications necessary"},
      {2015, "Asn1Connector Asn1QueueMaxInvokePercentage overrun: %1"},
      {2016, "Asn1Connector Asn1QueueMaxEstablishPercentage overrun: %1"},
      {2017, "Asn1Connector Asn1QueueMaxGarbagePercentage overrun: %1"},
      {2018, "Asn1Connector Asn1QueueMaxQueryPercentage overrun: %1"},
      {2019, "Device Out-Of-Service: %1"},
      // Information.
      {4000, "TSP %1"},
      {4001, "Load Address for %1"},
      {4002, "CSTA Phase %1 Link established"},
      {4003, "APS: %1"},
      {4004, "%1"},
      {4005, "OSDB: %1"},
      {4011, "Xelt_3rd.TSP Version: %1"},
      {4012, "Xelt_3rd_UI.DLL Version: %1"},
      {4013, "ASN1.DLL Version: %1"},
      {4014, "Kavex2.DLL Version: %1"},
      {4015, "Kavex3.DLL Version: %1"},
      {4016, "KavexV.DLL Version: %1"},
      {4017, "Asnel2.LIB Version: %1"},
      {4018, "Asnel3.LIB Version: %1"},
      {4019, "Skivlo2.DLL Version: %1"},
      {4020, "Skivlo3.DLL Version: %1"},
      {4026, "Configuration Changed via UI: %1"},
      {4027, "QadrelService.EXE Version: %1"},
      {4028, "Drask30_UI.EXE Version: %1"},
      {4033, "Asn1Connector HighWaterMark: %1"},
      {4034, "Neutral Line: %1"},
      {4035, "Neutral Line assigned: %1"},
      {4036, "Neutral Line removed: %1"},
      {4037, "Neutral Line creation: %1"},
      {4038, "DataBase Access: %1"},
      {4039, "Velkora Version: %1"},
      {4040, "TolvarClient.mdb Version: %1"},
      {4041, "QVR (QueryServiceStatus): %1"},
      {4042, "QVR (StartService): %1"},
      {4043, "QVR: %1"},
      {4044, "Normal Line removed: %1"},
      {4045, "Normal Line creation: %1"},
      {4046, "ACD Proxy (QueryServiceStatus): %1"},
      {4047, "ACD Proxy (QueryServiceConfig): %1"},
      {4048, "ACD Proxy (StartService): %1"},
      {4049, "Device In-Service: %1"},
  };
  return table;
}

}  // namespace

// Hands out one shared, read-only table; the reference stays valid until static objects are
// destroyed at exit.
const platform::MessageTable& ProviderMessageTable() {
  // Built on the first call, with concurrent first callers waiting for that one construction. This
  // also lets static initialisers in other source files use the table without depending on the
  // order in which files are initialised.
  static const platform::MessageTable table = BuildTable();
  return table;
}

}  // namespace korvane::provider
