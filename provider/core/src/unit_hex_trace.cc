/*
 * Traces one encoded unit as hexadecimal text, in a single debug line when it fits and in several
 * when it does not. HexDumpAsn1Stream does the conversion, and its empty result, as for a zero
 * length or with tracing off, ends the call before anything is written. Only the first line of a
 * divided unit names the switch and the length.
 */
#include "korvane/provider/unit_hex_trace.h"

#include <cstdint>
#include <string>

#include "korvane/provider/csta_trace.h"
#include "korvane/provider/debug_text.h"

namespace korvane::provider {
namespace {

constexpr std::size_t kHexPieceOctets = 300;
constexpr std::size_t kHexCharactersPerOctet = 3;  // "%02X|"

}  // namespace

void HexTraceUnit(std::string_view where, const unsigned char* data, std::size_t length,
                  tapi::DWORD dwSwitchID, OnePieceFrame onePiece) {
  const std::string hex = HexDumpAsn1Stream(data, length);
  if (hex.empty()) return;
  const std::string name = "Xelt_3rd.TSP: " + std::string(where) + ": ";
  const std::size_t piece = kHexPieceOctets * kHexCharactersPerOctet;
  const auto size = static_cast<std::int32_t>(length);
  if (hex.size() <= piece) {
    const std::string format = std::string(onePiece.lead) + name +
                               "SwitchID: %lu,  len: %i,  ASN1Stream: %s" +
                               std::string(onePiece.tail);
    DebugText(format.c_str(), dwSwitchID, size, hex.c_str());
    return;
  }
  const std::string first = "\n\n" + name + "SwitchID: %lu,  len: %i,  ASN1Stream(1st part): %s\n";
  DebugText(first.c_str(), dwSwitchID, size, hex.substr(0, piece).c_str());
  const std::string continued = name + "ASN1Stream(continued): %s\n";
  // A unit of 301 octets gives 903 characters: 900 went out above, and this loop adds one line
  // with the last 3. The piece is a multiple of three, so no octet is split between lines.
  for (std::size_t at = piece; at < hex.size(); at += piece) {
    DebugText(continued.c_str(), hex.substr(at, piece).c_str());
  }
}

}  // namespace korvane::provider
