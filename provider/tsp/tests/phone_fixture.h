// The fixture of the phone tests: two stations and the free neutral line's phone, CSTA
// phase 3, establish mode 2 with switch 0's link up over a fake link object; phone events
// recorded as "STATE 40000" (the message and its first parameter).
#pragma once

#include <string>
#include <vector>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "tsp_fixture.h"

namespace korvane::provider {

using tapi::DWORD;
using tapi::LONG;

inline constexpr tapi::DWORD kModeLineDevState = 2;
inline constexpr tapi::DWORD kModeWait = 3;

std::vector<std::string>& PhoneEvents();
void RecordPhone(tapi::HTAPIPHONE, tapi::DWORD message, tapi::DWORD_PTR p1, tapi::DWORD_PTR,
                 tapi::DWORD_PTR);

class PhoneTest : public TspTest {
 protected:
  PhoneTest() {
    ConfigureStations(2);
    EXPECT_EQ(InitProvider(2), 0);
    EXPECT_EQ(TSPI_providerCreatePhoneDevice(2, 2), 0);  // the free neutral line's phone
    Core().bPhase3Csta = true;
    Core().XeltCfg.dwEstablishCSTAMode = kModeLineDevState;
    LinkLayer().LinkEstablished[0] = 1;
    link_ = &GiveLinkObject(0);
    PhoneEvents().clear();
  }
  ~PhoneTest() override { Core().bPhase3Csta = false; }

  static LONG Open(DWORD device, tapi::HDRVPHONE* hdPhone) {
    return TSPI_phoneOpen(device, reinterpret_cast<tapi::HTAPIPHONE>(std::uintptr_t{device} + 1),
                          hdPhone, 0x20002, &RecordPhone);
  }
  static tapi::HDRVPHONE OpenStation(DWORD i) {
    tapi::HDRVPHONE hdPhone = nullptr;
    EXPECT_EQ(Open(i, &hdPhone), 0);
    return hdPhone;
  }
  static void OpenLineInService(DWORD i) {
    OpenLine(i);
    Core().LineTable[i]->bInService = 1;
    Core().LineTable[i]->CrossRefID.Assign("\x01\x02", 2);
    Core().LineTable[i]->MonitorFilter[3] = 0xFF;
  }
  static std::vector<std::string> TakePhoneEvents() {
    std::vector<std::string> events;
    events.swap(PhoneEvents());
    return events;
  }
  // The operations sent on switch 0, by their invoke entries.
  std::vector<LONG> SentOperations() const {
    std::vector<LONG> operations;
    for (const FakeLinkObject::Sent& sent : link_->SentUnits())
      operations.push_back(Core().InvokeIDtable[sent.requestId].operation_value);
    return operations;
  }
  static tapi::PHONESTATUS Status(tapi::HDRVPHONE hdPhone, LONG* result) {
    std::vector<unsigned char> bytes(2000);
    auto* status = reinterpret_cast<tapi::PHONESTATUS*>(bytes.data());
    status->dwTotalSize = 2000;
    *result = TSPI_phoneGetStatus(hdPhone, status);
    return *status;
  }

  FakeLinkObject* link_;
};

}  // namespace korvane::provider
