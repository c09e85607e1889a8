// Feeds an arbitrary byte stream through the client frame reader three times: whole, one
// byte at a time, and in chunks of arbitrary sizes. Every run must give the same messages
// and rejections, use no byte it was not offered, and deliver no message longer than 128
// segments of 255 bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "korvane/link_framing/client_frame.h"
#include "korvane/link_framing/client_frame_reader.h"

namespace {

using korvane::link::ClientFrameReader;

// The outcomes of one run, each a message's bytes or one byte naming a rejection.
using Outcomes = std::vector<std::vector<std::uint8_t>>;

template <class NextChunk>
Outcomes Run(const std::uint8_t* data, std::size_t size, NextChunk nextChunk) {
  ClientFrameReader reader;
  Outcomes outcomes;
  std::size_t at = 0;
  while (at < size) {
    std::size_t offered = nextChunk();
    if (offered > size - at) offered = size - at;
    // A copy of exactly the chunk, so the sanitizer sees any read beyond it.
    std::vector<std::uint8_t> chunk(data + at, data + at + offered);
    ClientFrameReader::Result result = reader.Feed(chunk);
    if (result.used == 0 || result.used > offered) __builtin_trap();
    at += result.used;
    if (result.status == ClientFrameReader::Status::kMessage) {
      auto message = reader.Message();
      if (message.empty() || message.size() > korvane::link::client_frame::kMaxMessage) {
        __builtin_trap();
      }
      outcomes.emplace_back(message.begin(), message.end());
    } else if (result.status == ClientFrameReader::Status::kRejected) {
      outcomes.push_back({static_cast<std::uint8_t>(result.rejection)});
    }
  }
  return outcomes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte seeds the chunk sizes; the rest is the stream.
  std::uint32_t state = 0x9E3779B9u ^ data[0];
  ++data;
  --size;
  Outcomes whole = Run(data, size, [&] { return size; });
  Outcomes bytewise = Run(data, size, [] { return std::size_t{1}; });
  Outcomes chunked = Run(data, size, [&] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return std::size_t{1} + state % 400;
  });
  if (whole != bytewise || whole != chunked) __builtin_trap();
  return 0;
}
