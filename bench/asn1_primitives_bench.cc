// The BER runtime's primitive encoders and decoders: octets per second and
// allocations that matter (encoders allocate nothing).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "korvane/asn1/runtime.h"

namespace korvane::asn1 {
namespace {

constexpr std::size_t kBlock = 4096;

template <typename T>
void EncodeOne(benchmark::State& state, const T& value) {
  std::array<unsigned char, kBlock> block;
  for (auto _ : state) {
    // A new buffer each pass starts the encoding afresh in the same block; without it the passes
    // would share one buffer's state.
    AsnBuf buf;
    buf.InitForEncode(block.data(), block.size());
    benchmark::DoNotOptimize(value.BEnc(buf));
    benchmark::ClobberMemory();
  }
  // One more encode, outside the timed loop, gives the octets per pass that the throughput is
  // computed from.
  AsnBuf buf;
  buf.InitForEncode(block.data(), block.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * value.BEnc(buf)));
}

template <typename T>
void DecodeOne(benchmark::State& state, std::vector<unsigned char> wire) {
  AsnFailureContext failure;
  for (auto _ : state) {
    AsnBuf buf;
    buf.InitForDecode(wire.data(), wire.size());
    // Constructed inside the loop, so each pass decodes into a new value; its construction and
    // destruction are part of the measured time.
    T value;
    AsnLen count = 0;
    value.BDec(buf, count, failure);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * wire.size()));
}

// -129 is just below the one-octet range, which ends at -128, so its content takes two octets: FF
// 7F.
void BM_EncodeInt(benchmark::State& state) { EncodeOne(state, AsnInt(-129)); }
void BM_EncodeBool(benchmark::State& state) { EncodeOne(state, AsnBool(true)); }
void BM_EncodeOcts(benchmark::State& state) {
  std::vector<unsigned char> octets(static_cast<std::size_t>(state.range(0)), 0x41);
  EncodeOne(state, AsnOcts(octets.data(), octets.size()));
}
void BM_EncodeBits(benchmark::State& state) {
  AsnBits bits(32);
  bits.SetBit(5);
  EncodeOne(state, bits);
}
void BM_EncodeOid(benchmark::State& state) { EncodeOne(state, CstaApplicationContextOid); }

void BM_EncodeDefLen(benchmark::State& state) {
  std::array<unsigned char, kBlock> block;
  AsnLen len = static_cast<AsnLen>(state.range(0));
  for (auto _ : state) {
    AsnBuf buf;
    buf.InitForEncode(block.data(), block.size());
    benchmark::DoNotOptimize(BEncDefLen(buf, len));
    benchmark::ClobberMemory();
  }
}

void BM_DecodeTagLen(benchmark::State& state) {
  // A header alone: the multi-octet tag BF 81 02 has number 1 * 128 + 2 = 130, and 82 01 00 is the
  // long form of length 256. No content follows, as only tag and length are decoded.
  const std::vector<unsigned char> wire = {0xBF, 0x81, 0x02, 0x82, 0x01, 0x00};
  AsnFailureContext failure;
  for (auto _ : state) {
    AsnBuf buf;
    buf.InitForDecode(wire.data(), wire.size());
    AsnLen count = 0;
    benchmark::DoNotOptimize(BDecTag(buf, count, failure));
    benchmark::DoNotOptimize(BDecLen(buf, count, failure));
  }
}

void BM_DecodeInt(benchmark::State& state) { DecodeOne<AsnInt>(state, {0x02, 0x02, 0xFF, 0x7F}); }
void BM_DecodeBool(benchmark::State& state) { DecodeOne<AsnBool>(state, {0x01, 0x01, 0xFF}); }
void BM_DecodeOcts(benchmark::State& state) {
  std::vector<unsigned char> wire = {0x04, 0x81, 0x40};
  // Three header octets, then the 64 content octets that the length 0x40 announces.
  wire.resize(3 + 64, 0x41);
  DecodeOne<AsnOcts>(state, wire);
}
void BM_DecodeConstructedOcts(benchmark::State& state) {
  // A constructed string of indefinite length: each segment adds two content octets, and 00 00
  // ends it. With 200 segments the wire is 2 + 200 * 4 + 2 = 804 octets.
  std::vector<unsigned char> wire = {0x24, 0x80};
  for (int i = 0; i < state.range(0); ++i) wire.insert(wire.end(), {0x04, 0x02, 0x41, 0x42});
  wire.insert(wire.end(), {0x00, 0x00});
  DecodeOne<AsnOcts>(state, wire);
}
void BM_DecodeBits(benchmark::State& state) {
  // The first content octet, 00, says that no bits are unused, so the other four hold 32 bits.
  DecodeOne<AsnBits>(state, {0x03, 0x05, 0x00, 0x80, 0x00, 0x00, 0x01});
}
void BM_DecodeOid(benchmark::State& state) {
  // 2B is 43 = 1 * 40 + 3, and 81 5A is 1 * 128 + 90 = 218, so the identifier reads 1.3.12.0.218.
  DecodeOne<AsnOid>(state, {0x06, 0x05, 0x2B, 0x0C, 0x00, 0x81, 0x5A});
}

// The shortest BER forms of these lengths take one, three and four octets. Only the length is
// written, so 70000 may exceed kBlock.
BENCHMARK(BM_EncodeDefLen)->Arg(5)->Arg(300)->Arg(70000);
BENCHMARK(BM_EncodeInt);
BENCHMARK(BM_EncodeBool);
BENCHMARK(BM_EncodeOcts)->Arg(8)->Arg(256);
BENCHMARK(BM_EncodeBits);
BENCHMARK(BM_EncodeOid);
BENCHMARK(BM_DecodeTagLen);
BENCHMARK(BM_DecodeInt);
BENCHMARK(BM_DecodeBool);
BENCHMARK(BM_DecodeOcts);
BENCHMARK(BM_DecodeConstructedOcts)->Arg(4)->Arg(200);
BENCHMARK(BM_DecodeBits);
BENCHMARK(BM_DecodeOid);

}  // namespace
}  // namespace korvane::asn1
