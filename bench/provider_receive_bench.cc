// The provider's receive path for call events: encoded delivered, established and connection
// cleared reports for 100 monitored lines through GetCsta3Data into TAPI callbacks that
// record what they are told. Reports events per second; with the trace off (the target: at
// least 20,000 events/s on one core) and on.
//
// After each call's clearing the bench frees its slot as TAPI's close of the call would, so
// every cycle offers a new call.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "korvane/pbx_node_sim/units.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/link_seams.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_receive/answer_handlers.h"
#include "korvane/provider_testing/call_event_reports.h"

namespace korvane::provider {

// Errors and rejects are the result handlers'; none arrive here.
void C3_OnROSE_error(const codec::CSTAMsg&, tapi::DWORD) {}
void C3_OnROSE_reject(const codec::CSTAMsg&, tapi::DWORD) {}

}  // namespace korvane::provider

namespace {

using namespace korvane;
using namespace korvane::provider;
using CSTA3V6::CallControlEvents1;
using Octets = std::vector<std::uint8_t>;

constexpr DWORD kLines = 100;

std::uint64_t told = 0;
std::uintptr_t nextHandle = 1;

void RecordingLineProc(tapi::HTAPILINE, tapi::HTAPICALL, DWORD message, tapi::DWORD_PTR,
                       tapi::DWORD_PTR param2, tapi::DWORD_PTR) {
  ++told;
  if (message == tapi::LINE_NEWCALL)
    *reinterpret_cast<tapi::HTAPICALL*>(param2) = reinterpret_cast<tapi::HTAPICALL>(nextHandle++);
}

std::string CrossRef(DWORD i) { return {static_cast<char>(0x40), static_cast<char>(i)}; }

struct Cycle {
  Octets delivered, established, cleared;
};

std::vector<Cycle> SetUpLines(DWORD trace) {
  std::memset(&XeltCfg, 0, sizeof XeltCfg);
  XeltCfg.dwSystem = 2;
  XeltCfg.dwNumNodes = 1;
  XeltCfg.dwNumStations = kLines;
  XeltCfg.dwTrace = trace;
  ResetLinkState();
  std::vector<Cycle> cycles;
  for (DWORD i = 0; i < kLines; ++i) {
    const std::string own = std::to_string(3000 + i);
    std::snprintf(XeltCfg.szStationID[i], kStationIdSize, "%s", own.c_str());
    auto line = std::make_unique<LINE_STRUCTURE>();
    line->lpfnEventProc = &RecordingLineProc;
    line->htLine = reinterpret_cast<tapi::HTAPILINE>(std::uintptr_t{i} + 1);
    for (DWORD k = 0; k < MAX_CALLS; ++k) ResetCallSlot(*line, k);
    line->ConfMembers.fill(kNoCall);
    line->CrossRefID.Assign(CrossRef(i).data(), 2);
    LineTable[i] = std::move(line);
    const testing::CallEventFields call{.callId = "\x21\x01",
                                        .device = own,
                                        .subject = own,
                                        .calling = "0891234",
                                        .called = own,
                                        .linkage = "LK"};
    auto encode = [&](CallControlEvents1::ChoiceIdEnum event) {
      return pbx_node_sim::EncodeUnit(testing::CallControlReport(CrossRef(i), event, call));
    };
    cycles.push_back({encode(CallControlEvents1::deliveredCid),
                      encode(CallControlEvents1::establishedCid),
                      encode(CallControlEvents1::connectionClearedCid)});
  }
  return cycles;
}

void Receive(const Octets& unit) { GetCsta3Data(static_cast<DWORD>(unit.size()), unit.data(), 0); }

void CallEvents(benchmark::State& state) {
  const std::vector<Cycle> cycles = SetUpLines(static_cast<DWORD>(state.range(0)));
  std::uint64_t events = 0;
  for (auto _ : state) {
    for (DWORD i = 0; i < kLines; ++i) {
      Receive(cycles[i].delivered);
      Receive(cycles[i].established);
      Receive(cycles[i].cleared);
      ResetCallSlot(*LineTable[i], 0);
    }
    events += 3 * kLines;
  }
  state.counters["events_per_s"] =
      benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
  state.counters["tapi_messages_per_event"] =
      static_cast<double>(told) / static_cast<double>(events == 0 ? 1 : events);
  for (DWORD i = 0; i < kLines; ++i) LineTable[i].reset();
  told = 0;
}
BENCHMARK(CallEvents)->ArgName("trace")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
