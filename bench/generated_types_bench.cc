// Encode and decode speed of generated type classes.
#include <benchmark/benchmark.h>

#include "korvane/gen/csta_errors.h"
#include "korvane/gen/csta_security.h"

namespace {

using namespace CSTA3V6;

CSTASecurityData Record() {
  CSTASecurityData d;
  d.messageSequenceNumber = new AsnInt(12345);
  d.timestamp = new AsnOcts("20240101120000");
  d.securityInfo = new SecurityInfo;
  // choiceId and the pointer set next belong together: the id names the alternative that the
  // choice carries.
  d.securityInfo->choiceId = SecurityInfo::stringCid;
  d.securityInfo->string = new AsnOcts("0123456789abcdef");
  return d;
}

// The value is built before the loop and the same block is written each time, so only the buffer
// set-up and BEnc are timed.
template <typename T>
void BM_Encode(benchmark::State& state, const T& value) {
  unsigned char block[4096];
  for (auto _ : state) {
    AsnBuf buf;
    buf.InitForEncode(block, sizeof block);
    benchmark::DoNotOptimize(value.BEnc(buf));
  }
}

template <typename T>
void BM_Decode(benchmark::State& state, const T& value) {
  unsigned char block[4096];
  AsnBuf enc;
  enc.InitForEncode(block, sizeof block);
  AsnLen n = value.BEnc(enc);
  // Read after BEnc: the encoded octets start where the buffer says, not necessarily at the start
  // of `block`.
  const unsigned char* data = enc.dataStart;
  for (auto _ : state) {
    AsnBuf buf;
    buf.InitForDecode(data, n);
    AsnFailureContext failure;
    AsnLen read = 0;
    // New for each pass, so the time includes building and destroying the object as well as
    // decoding it.
    T out;
    out.BDec(buf, read, failure);
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

// The temporary lives until the call ends, so the reference stays valid for the whole loop.
void BM_EncodeSecurityData(benchmark::State& state) { BM_Encode(state, Record()); }
void BM_DecodeSecurityData(benchmark::State& state) { BM_Decode(state, Record()); }

UniversalFailure Failure() {
  UniversalFailure f;
  f.choiceId = UniversalFailure::operationCid;
  f.operation = new OperationErrors(OperationErrors::invalidDeviceID);
  return f;
}
void BM_EncodeUniversalFailure(benchmark::State& state) { BM_Encode(state, Failure()); }
void BM_DecodeUniversalFailure(benchmark::State& state) { BM_Decode(state, Failure()); }

BENCHMARK(BM_EncodeSecurityData);
BENCHMARK(BM_DecodeSecurityData);
BENCHMARK(BM_EncodeUniversalFailure);
BENCHMARK(BM_DecodeUniversalFailure);

}  // namespace
