// The whole path of the system's most frequent request: a ROSE invoke of makeCall with two
// dialling-number devices, built from values, encoded with EncodeMessage and decoded with
// DecodeMessage into a fresh message destroyed after. Targets on the reference machine
// (medians): encode under 300 ns, decode under 600 ns. Reports the calls of the global
// operator new per call ("allocs"); value objects reused from the value pool are not among
// them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "alloc_counter.h"
#include "korvane/codec.h"
#include "korvane/csta/dialing_number.h"
#include "korvane/gen/operations.h"

namespace {

using namespace CSTA3V6;  // NOLINT: the generated classes are the vocabulary here
using korvane::codec::CSTAMsg;

// Invoke 1: makeCall from "4711" to "0049891234567".
void BuildMakeCall(CSTAMsg& message) {
  auto argument = std::make_unique<MakeCallArgument>();
  argument->callingDevice = korvane::csta::NewDialingNumber("4711");
  argument->calledDirectoryNumber = korvane::csta::NewDialingNumber("0049891234567");
  auto invoke = std::make_unique<ROIVapdu>();
  invoke->invokeID = 1;
  invoke->operation_value = CSTA3V6::kMakeCall;
  invoke->argument = argument.release();
  auto rose = std::make_unique<ROSEapdus>();
  rose->choiceId = ROSEapdus::roiv_apduCid;
  rose->roiv_apdu = invoke.release();
  message.choiceId = CSTAMsg::rOSECid;
  message.rOSE = rose.release();
}

void ReportAllocations(benchmark::State& state, long before) {
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(korvane::bench::Allocations() - before),
                         benchmark::Counter::kAvgIterations);
}

void BM_MakeCallBuild(benchmark::State& state) {
  long before = korvane::bench::Allocations();
  for (auto _ : state) {
    CSTAMsg message;
    BuildMakeCall(message);
    benchmark::DoNotOptimize(message.rOSE);
  }
  ReportAllocations(state, before);
}

void BM_MakeCallEncode(benchmark::State& state) {
  CSTAMsg message;
  BuildMakeCall(message);
  unsigned char out[korvane::codec::kEncodeBlockSize];
  if (korvane::codec::EncodeMessage(message, out, sizeof out) == 0) state.SkipWithError("no unit");
  long before = korvane::bench::Allocations();
  for (auto _ : state) {
    benchmark::DoNotOptimize(korvane::codec::EncodeMessage(message, out, sizeof out));
    benchmark::ClobberMemory();
  }
  ReportAllocations(state, before);
}

void BM_MakeCallDecode(benchmark::State& state) {
  CSTAMsg built;
  BuildMakeCall(built);
  unsigned char wire[korvane::codec::kEncodeBlockSize];
  std::size_t n = korvane::codec::EncodeMessage(built, wire, sizeof wire);
  long before = korvane::bench::Allocations();
  for (auto _ : state) {
    CSTAMsg message;
    if (!korvane::codec::DecodeMessage(message, wire, n)) state.SkipWithError("bad unit");
    benchmark::DoNotOptimize(message.rOSE);
  }
  ReportAllocations(state, before);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

// Build, encode and decode in one: what one request costs from values to values.
void BM_MakeCallWholePath(benchmark::State& state) {
  unsigned char wire[korvane::codec::kEncodeBlockSize];
  for (auto _ : state) {
    CSTAMsg built;
    BuildMakeCall(built);
    std::size_t n = korvane::codec::EncodeMessage(built, wire, sizeof wire);
    CSTAMsg decoded;
    benchmark::DoNotOptimize(korvane::codec::DecodeMessage(decoded, wire, n));
  }
}

}  // namespace

BENCHMARK(BM_MakeCallBuild);
BENCHMARK(BM_MakeCallEncode);
BENCHMARK(BM_MakeCallDecode);
BENCHMARK(BM_MakeCallWholePath);
