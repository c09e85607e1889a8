// Decodes arbitrary octets through DecodeMessage and prints what decoded; a decoded message
// is also encoded, copied and printed again, and the octets are run through the password
// mask. Nothing may crash, leak or read outside the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <vector>

#include "korvane/codec.h"
#include "korvane/codec_testing/fuzz_warnings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::codec;
  CSTAMsg message;
  std::ostringstream errors;
  std::size_t read = 0;
  bool ok = DecodeMessage(message, data, size, &errors, &read);
  if (!ok && read > size) __builtin_trap();
  std::ostringstream text;
  PrintMessage(message, text);
  if (ok) {
    unsigned char out[kEncodeBlockSize];
    std::size_t n = EncodeMessage(message, out, sizeof out);
    CSTAMsg copy(message);
    std::ostringstream again;
    PrintMessage(copy, again, true, 2);
    if (n != 0) {
      CSTAMsg back;
      if (!DecodeMessage(back, out, n)) __builtin_trap();  // the encoder's output decodes
    }
  }
  std::vector<unsigned char> octets(data, data + size);
  MaskAuthenticationPasswords(octets.data(), octets.size());
  return 0;
}
