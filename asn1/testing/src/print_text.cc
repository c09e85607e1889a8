/*
 * Prints a value into a 256 KiB heap block and returns the text as a string of its own.
 */
#include <vector>

#include "korvane/codec_testing/decode.h"

namespace korvane::testing {

std::string PrintText(const asn1::AsnType& value, bool tagMode, std::uint16_t indentStep) {
  std::vector<char> text(1 << 18);
  asn1::obgstream os(text.data(), text.size(), tagMode, indentStep);
  os << value;
  return std::string(os.Text());
}

}  // namespace korvane::testing
