// The provider's receive path for call events: encoded delivered, established and connection
// cleared reports for 100, 1,000 and 5,000 monitored lines, each with a cross reference of its
// own, delivered as the link object delivers a received frame (the connector's Receive: the
// switch lookup, the provider lock, the decode) into TAPI callbacks that record what they are
// told. Reports events per second; with the trace off, on (to where KORVANE_TRACE_FILE says)
// and on to a file of the bench's own temporary root (CallEventsTracedToFile), as the demo's
// configuration has it. Targets: at least 50,000 events/s at 5,000 lines with the trace off,
// the 5,000-line figure within 1.5x of the 100-line figure, and at least 50,000 events/s at
// 5,000 lines with the trace on to a file.
//
// After each call's clearing the bench frees its slot as TAPI's close of the call would, so
// every cycle offers a new call.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "korvane/pbx_node_sim/units.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config_testing/store_seams.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_receive/provider_interfaces.h"
#include "korvane/provider_receive/refusal_handlers.h"
#include "korvane/provider_testing/call_event_reports.h"

namespace {

using namespace korvane;
using namespace korvane::provider;
using CSTA3V6::CallControlEvents1;
using Octets = std::vector<std::uint8_t>;

// Errors and rejects are the result handlers'; none arrive here.
class IgnoredRefusals final : public RefusalHandlers {
 public:
  void OnError(const codec::CSTAMsg&, tapi::DWORD) override {}
  void OnReject(const codec::CSTAMsg&, tapi::DWORD) override {}
};

std::uint64_t told = 0;
std::uintptr_t nextHandle = 1;

void RecordingLineProc(tapi::HTAPILINE, tapi::HTAPICALL, DWORD message, tapi::DWORD_PTR,
                       tapi::DWORD_PTR param2, tapi::DWORD_PTR) {
  ++told;
  if (message == tapi::LINE_NEWCALL)
    *reinterpret_cast<tapi::HTAPICALL*>(param2) = reinterpret_cast<tapi::HTAPICALL>(nextHandle++);
}

// Four octets, distinct for every line.
std::string CrossRef(DWORD i) {
  return {static_cast<char>(0x40), static_cast<char>(i >> 16), static_cast<char>(i >> 8),
          static_cast<char>(i)};
}

struct Cycle {
  Octets delivered, established, cleared;
};

std::vector<Cycle> SetUpLines(DWORD lines, DWORD trace) {
  std::memset(&Core().XeltCfg, 0, sizeof Core().XeltCfg);
  Core().XeltCfg.dwSystem = 2;
  Core().XeltCfg.dwNumNodes = 1;
  Core().XeltCfg.dwNumStations = lines;
  Core().XeltCfg.dwTrace = trace;
  ResetLinkState();
  InstallProviderInterfaces();
  static IgnoredRefusals ignoredRefusals;
  InstallRefusalHandlers(&ignoredRefusals);
  korvane::testing::ResetStoreSeams();  // the store's recorder in place of its database
  Core().bPhase3Csta = true;
  LinkLayer().ASN1ConnectorRef[0] = &LinkLayer().ASN1Connector[0];
  std::vector<Cycle> cycles;
  for (DWORD i = 0; i < lines; ++i) {
    const std::string own = std::to_string(30000 + i);
    std::snprintf(Core().XeltCfg.szStationID[i], kStationIdSize, "%s", own.c_str());
    auto line = std::make_unique<LINE_STRUCTURE>();
    line->lpfnEventProc = &RecordingLineProc;
    line->htLine = reinterpret_cast<tapi::HTAPILINE>(std::uintptr_t{i} + 1);
    for (DWORD k = 0; k < MAX_CALLS; ++k) ResetCallSlot(*line, k);
    line->ConfMembers.fill(kNoCall);
    const std::string crossRef = CrossRef(i);
    line->CrossRefID.Assign(crossRef.data(), crossRef.size());
    Core().LineTable[i] = std::move(line);
    const testing::CallEventFields call{.callId = "\x21\x01",
                                        .device = own,
                                        .subject = own,
                                        .calling = "0891234",
                                        .called = own,
                                        .linkage = "LK"};
    auto encode = [&](CallControlEvents1::ChoiceIdEnum event) {
      return pbx_node_sim::EncodeUnit(testing::CallControlReport(crossRef, event, call));
    };
    cycles.push_back({encode(CallControlEvents1::deliveredCid),
                      encode(CallControlEvents1::establishedCid),
                      encode(CallControlEvents1::connectionClearedCid)});
  }
  return cycles;
}

// As the link object hands over a received frame.
void Deliver(Octets& unit) {
  LinkLayer().ASN1Connector[0].Receive(platform::S_OK, unit.data(),
                                       static_cast<std::int32_t>(unit.size()));
}

void RunCalls(benchmark::State& state, DWORD trace) {
  const auto lines = static_cast<DWORD>(state.range(0));
  std::vector<Cycle> cycles = SetUpLines(lines, trace);
  std::uint64_t events = 0;
  DWORD next = 0;
  for (auto _ : state) {
    // 100 calls an iteration whatever the number of lines, taking the lines in turn.
    for (DWORD n = 0; n < 100; ++n) {
      const DWORD i = next;
      next = next + 1 == lines ? 0 : next + 1;
      Deliver(cycles[i].delivered);
      Deliver(cycles[i].established);
      Deliver(cycles[i].cleared);
      ResetCallSlot(*Core().LineTable[i], 0);
    }
    events += 300;
  }
  state.counters["events_per_s"] =
      benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
  state.counters["tapi_messages_per_event"] =
      static_cast<double>(told) / static_cast<double>(events == 0 ? 1 : events);
  for (DWORD i = 0; i < lines; ++i) Core().LineTable[i].reset();
  LinkLayer().ASN1ConnectorRef[0] = nullptr;
  told = 0;
}

void CallEvents(benchmark::State& state) { RunCalls(state, static_cast<DWORD>(state.range(1))); }
BENCHMARK(CallEvents)
    ->ArgNames({"lines", "trace"})
    ->ArgsProduct({{100, 1000, 5000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The trace file in a temporary root of the bench's own, removed at exit; emptied for each
// run, so that a run measures its own lines only.
std::filesystem::path TraceFileInTemporaryRoot() {
  static const std::filesystem::path file = [] {
    std::string root = (std::filesystem::temp_directory_path() / "korvane-bench-XXXXXX").string();
    if (mkdtemp(root.data()) == nullptr) std::abort();
    static const std::string removeAtExit = root;
    std::atexit([] { std::filesystem::remove_all(removeAtExit); });
    return std::filesystem::path(root) / "provider.trace";
  }();
  return file;
}

void CallEventsTracedToFile(benchmark::State& state) {
  const std::filesystem::path file = TraceFileInTemporaryRoot();
  const char* before = std::getenv("KORVANE_TRACE_FILE");
  const std::string setting = before != nullptr ? before : "";
  setenv("KORVANE_TRACE_FILE", file.c_str(), 1);
  if (std::filesystem::exists(file)) std::filesystem::resize_file(file, 0);
  RunCalls(state, 1);
  state.counters["trace_bytes_per_event"] = static_cast<double>(std::filesystem::file_size(file)) /
                                            static_cast<double>(state.iterations() * 300);
  if (before != nullptr) {
    setenv("KORVANE_TRACE_FILE", setting.c_str(), 1);
  } else {
    unsetenv("KORVANE_TRACE_FILE");
  }
}
BENCHMARK(CallEventsTracedToFile)
    ->ArgNames({"lines"})
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
