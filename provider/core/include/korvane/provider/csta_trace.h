// The traces of CSTA units: every sent and received unit as indented text (TraceCsta3Message)
// and the raw octets as hex (HexDumpAsn1Stream), both through the debug output.
//
// Trace library mode is on while the trace formatter library is loaded (bSkivloLoaded) and
// configured (XeltCfg.dwSkivlo not 0); the library then formats the units and no hex dumps
// are written. With debug output off and the mode off nothing is formatted at all.
//
// No password reaches the output: an association request prints its authentication-password
// as asterisks of the password's length, and a hex dump masks the passwords of association
// units. Any thread; each call uses a buffer of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "korvane/codec/entry_points.h"

namespace korvane::provider {

inline constexpr std::uint32_t kTraceSent = 0;      // to the PBX
inline constexpr std::uint32_t kTraceReceived = 1;  // from the PBX
inline constexpr std::size_t kTraceTextSize = 32768;

bool TraceLibraryModeOn();

// Writes the unit: outside library mode the direction's banner, the printed message and a
// closing line of 93 hyphens; in library mode the library's text (the printed message when
// the library declines) and a line feed, except for an association request, which is always
// traced as outside the mode. The text is cut at kTraceTextSize characters. A message that
// failed to decode is traced as far as it was read.
void TraceCsta3Message(std::uint32_t direction, const codec::CSTAMsg& message);

// True when the senders and the receive path write hex dumps: debug output on and library
// mode off.
bool HexDumpsWanted();

// Every octet as two upper-case hex digits and '|', e.g. "1A|04|"; empty for no octets or
// when HexDumpsWanted() is false. The passwords of an association unit are masked, so pass
// a whole unit and cut the text (three characters per octet) to trace it in pieces.
std::string HexDumpAsn1Stream(const unsigned char* octets, std::size_t length);

}  // namespace korvane::provider
