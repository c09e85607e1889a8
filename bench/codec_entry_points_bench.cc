// EncodeMessage and DecodeMessage of the units that cross every link: an AARQ with login and
// the four remote-operation units. Reports the time and the calls of the global operator new
// per call ("allocs"; value objects reused from the value pool are not among them);
// EncodeMessage should make none.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "alloc_counter.h"
#include "korvane/codec.h"

namespace {

using namespace korvane::codec;

std::vector<unsigned char> Hex(std::string_view text) {
  std::vector<unsigned char> out;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == ' ') continue;
    out.push_back(
        static_cast<unsigned char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    ++i;
  }
  return out;
}

constexpr const char* kLoginAarq =
    "60 2F A1 07 06 05 2B 0C 00 81 5A 8A 02 06 80 AC 13 A2 11 A0 0F A0 0D 04 05 61 6C 69 63 65 "
    "04 04 70 77 31 32 BE 0B 28 09 A0 07 A0 05 03 03 00 10 00";
constexpr const char* kInvoke = "A1 0A 02 01 01 02 02 01 70 02 01 02";
constexpr const char* kResult = "A2 08 02 01 01 30 03 02 01 47";
constexpr const char* kError = "A3 0B 02 01 05 02 01 01 A0 03 0A 01 03";
constexpr const char* kReject = "A4 06 02 01 09 81 01 01";

void ReportAllocations(benchmark::State& state, long before) {
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(korvane::bench::Allocations() - before),
                         benchmark::Counter::kAvgIterations);
}

void BM_Encode(benchmark::State& state, const char* hex) {
  std::vector<unsigned char> octets = Hex(hex);
  CSTAMsg message;
  if (!DecodeMessage(message, octets.data(), octets.size())) state.SkipWithError("bad unit");
  unsigned char out[3000];
  long before = korvane::bench::Allocations();
  for (auto _ : state) benchmark::DoNotOptimize(EncodeMessage(message, out, sizeof out));
  ReportAllocations(state, before);
}

void BM_Decode(benchmark::State& state, const char* hex) {
  std::vector<unsigned char> octets = Hex(hex);
  long before = korvane::bench::Allocations();
  for (auto _ : state) {
    CSTAMsg message;
    benchmark::DoNotOptimize(DecodeMessage(message, octets.data(), octets.size()));
  }
  ReportAllocations(state, before);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Encode, AarqLogin, kLoginAarq);
BENCHMARK_CAPTURE(BM_Encode, RoseInvoke, kInvoke);
BENCHMARK_CAPTURE(BM_Encode, RoseResult, kResult);
BENCHMARK_CAPTURE(BM_Encode, RoseError, kError);
BENCHMARK_CAPTURE(BM_Encode, RoseReject, kReject);
BENCHMARK_CAPTURE(BM_Decode, AarqLogin, kLoginAarq);
BENCHMARK_CAPTURE(BM_Decode, RoseInvoke, kInvoke);
BENCHMARK_CAPTURE(BM_Decode, RoseResult, kResult);
BENCHMARK_CAPTURE(BM_Decode, RoseError, kError);
BENCHMARK_CAPTURE(BM_Decode, RoseReject, kReject);
