// Decode and encode speed of the event reports the provider sees most: delivered and
// established. Targets on the reference machine (medians): decoding the delivered report
// under 1 us, encoding it under 500 ns.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "korvane/csta/events.h"

namespace {

using namespace CSTA3V6;  // NOLINT

std::vector<unsigned char> Octets(std::initializer_list<int> values) {
  std::vector<unsigned char> out;
  for (int v : values) out.push_back(static_cast<unsigned char>(v));
  return out;
}

// Monitor 00 01, connection 01, alerting device "123", calling "456", called and last
// redirection not known, cause newCall; the event under `eventTag`.
std::vector<unsigned char> Report(int eventTag) {
  return Octets({0x30, 0x2A, 0x55, 0x02, 0x00, 0x01, 0xA0, 0x24, eventTag, 0x22, 0x6B,
                 0x03, 0x80, 0x01, 0x01, 0x63, 0x07, 0x30, 0x05, 0x80,     0x03, 0x31,
                 0x32, 0x33, 0x61, 0x07, 0x30, 0x05, 0x80, 0x03, 0x34,     0x35, 0x36,
                 0x62, 0x02, 0x87, 0x00, 0x64, 0x02, 0x89, 0x00, 0x0A,     0x01, 0x16});
}

void Decode(const std::vector<unsigned char>& wire, CSTAEventReportArgument& report) {
  AsnBuf buf;
  buf.InitForDecode(wire.data(), wire.size());
  AsnFailureContext failure;
  AsnLen read = 0;
  report.BDec(buf, read, failure);
  benchmark::DoNotOptimize(read);
}

void BM_DecodeReport(benchmark::State& state, int eventTag) {
  std::vector<unsigned char> wire = Report(eventTag);
  for (auto _ : state) {
    CSTAEventReportArgument report;
    Decode(wire, report);
    benchmark::DoNotOptimize(report.eventSpecificInfo);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * wire.size()));
}

void BM_EncodeReport(benchmark::State& state, int eventTag) {
  CSTAEventReportArgument report;
  Decode(Report(eventTag), report);
  unsigned char block[4096];
  for (auto _ : state) {
    AsnBuf buf;
    buf.InitForEncode(block, sizeof block);
    benchmark::DoNotOptimize(report.BEnc(buf));
  }
}

BENCHMARK_CAPTURE(BM_DecodeReport, Delivered, 0xA4);
BENCHMARK_CAPTURE(BM_DecodeReport, Established, 0xA7);
BENCHMARK_CAPTURE(BM_EncodeReport, Delivered, 0xA4);
BENCHMARK_CAPTURE(BM_EncodeReport, Established, 0xA7);

}  // namespace
