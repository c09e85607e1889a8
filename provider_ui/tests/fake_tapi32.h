// A scripted TAPI client library for the entry-point tests: the provider list, the lines
// with their permanent ids and addresses, the phones with their lines, and any step's
// failure. The test reaches the script through KorvaneFakeTapi32(), found with dlsym on
// its own handle of the library, which keeps it loaded while the entry points open and
// close it. A second build of it (KORVANE_FAKE_TAPI32_PARTIAL) lacks lineGetDevCaps and
// phoneInitialize.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "korvane/tapi/tapi.h"

namespace korvane::testing {

struct FakeLine {
  tapi::DWORD permanentLineId = 0;
  std::string address;  // address 0, 8-bit text
};

struct FakeTapi32Script {
  std::vector<std::string> providerFiles;
  tapi::LONG providerListResult = 0;
  std::map<tapi::DWORD, FakeLine> lines;
  std::map<tapi::DWORD, tapi::DWORD> phoneLines;  // phone id -> line id
  tapi::LONG lineInitializeResult = 0;
  tapi::LONG lineNegotiateResult = 0;
  tapi::LONG lineDevCapsResult = 0;
  tapi::LONG phoneOpenResult = 0;
  tapi::LONG phoneGetIdResult = 0;
  // The needed size phoneGetID reports (0: what the answer needs) and where its 4 bytes go.
  tapi::DWORD phoneIdNeededSize = 0;
  tapi::DWORD phoneIdStringOffset = sizeof(tapi::VARSTRING);
  // Applications and phones open now; every call by name, in order.
  int lineApps = 0;
  int phoneApps = 0;
  int openPhones = 0;
  std::vector<std::string> calls;
};

}  // namespace korvane::testing

extern "C" korvane::testing::FakeTapi32Script* KorvaneFakeTapi32();
