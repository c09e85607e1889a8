/*
 * Writes CSTA messages to the debug output as text, and raw units as hex. TraceCsta3Message
 * chooses between the optional trace library and the built-in printer, collects the text in a
 * fixed buffer and writes it in one piece. In trace library mode the hex dumps are off. Passwords
 * are masked on both paths before text leaves here.
 */
#include "korvane/provider/csta_trace.h"

#include <array>
#include <vector>

#include "aarq_password.h"
#include "korvane/codec.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider/trace_library.h"

namespace korvane::provider {
namespace {

constexpr std::string_view kReceivedBanner =
    "\n-------------------- CSTA Phase 3 Trace-Output from Palvex TAPI Quarn V2.0 ---------- "
    "PBX -> PC\n";
constexpr std::string_view kSentBanner =
    "\n-------------------- CSTA Phase 3 Trace-Output from Palvex TAPI Quarn V2.0 ---------- "
    "PBX <- PC\n";
constexpr std::size_t kClosingHyphens = 93;

// The text of an association request with its password shown at its own length.
std::string MaskedText(const codec::CSTAMsg& message, std::string_view printed) {
  const std::optional<std::size_t> length = AuthenticationPasswordLength(message);
  if (!length) return std::string(printed);
  std::string text = WithPasswordOfLength(printed, *length);
  // A password longer than the placeholder makes the text grow, so it is cut back to the usual
  // limit.
  if (text.size() > kTraceTextSize) text.resize(kTraceTextSize);
  return text;
}

}  // namespace

bool TraceLibraryModeOn() { return Core().bSkivloLoaded && Core().XeltCfg.dwSkivlo != 0; }

bool HexDumpsWanted() { return DebugOutputOn() && !TraceLibraryModeOn(); }

void TraceCsta3Message(std::uint32_t direction, const codec::CSTAMsg& message) {
  const bool associationRequest = IsAssociationRequest(message);
  // An association request stays with the built-in printer even in library mode, since the masking
  // relies on that printer's placeholder.
  const bool libraryFormats = TraceLibraryModeOn() && !associationRequest;
  const bool written = DebugOutputOn();
  if (!written && !libraryFormats) return;

  std::array<char, kTraceTextSize> buffer;
  asn1::obgstream out(buffer.data(), buffer.size());
  if (libraryFormats) {
    // The library sees every unit, also while nothing is written.
    if (!SkivloFormat(message, out) && written) codec::PrintMessage(message, out);
    out << "\n";
  } else {
    out << (direction == kTraceReceived ? kReceivedBanner : kSentBanner);
    codec::PrintMessage(message, out);
    out << "\n" << std::string(kClosingHyphens, '-') << "\n";
  }
  if (!written) return;
  TspOutputDebugString(associationRequest ? MaskedText(message, out.Text())
                                          : std::string(out.Text()));
}

std::string HexDumpAsn1Stream(const unsigned char* octets, std::size_t length) {
  // An empty result means there is nothing to trace.
  if (octets == nullptr || length == 0 || !HexDumpsWanted()) return {};
  // Masking overwrites octets in place, so it works on a copy and the caller's unit stays as it
  // is.
  std::vector<unsigned char> masked(octets, octets + length);
  codec::MaskAuthenticationPasswords(masked.data(), masked.size());
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  // Three characters per octet: 60H 1FH becomes "60|1F|".
  text.reserve(3 * length);
  for (unsigned char octet : masked) {
    text += kHex[octet >> 4];
    text += kHex[octet & 0x0F];
    text += '|';
  }
  return text;
}

}  // namespace korvane::provider
