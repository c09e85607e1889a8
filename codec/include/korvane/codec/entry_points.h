// The codec's entry points, for code that hands units on as octets and messages by reference:
// CSTAMsg is only declared here. <korvane/codec.h> adds every generated type of the message,
// which a caller needs to build, read or destroy one.
//
// A CSTAMsg holds one association unit (AARQ, AARE, RLRQ, RLRE, ABRT) or one remote-operation
// unit (invoke, result, error, reject) and owns its whole tree. EncodeMessage writes it as
// BER, DecodeMessage fills a default-constructed one from octets, PrintMessage renders any
// value as indented trace text, GetAsnVersion reports the codec's version.
//
// Thread rules: every piece of working storage (octet block, error text, print text) lives
// in the call, on the caller's stack, so calls may run on several threads at once, each on
// its own messages. A message is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace CSTA3V6 {
class CSTAMsg;
}  // namespace CSTA3V6

namespace korvane::asn1 {
class AsnType;
}  // namespace korvane::asn1

namespace korvane::codec {

using CSTA3V6::CSTAMsg;

// The octet block that EncodeMessage encodes into; larger units do not encode.
inline constexpr std::size_t kEncodeBlockSize = 4096;
// The error text that DecodeMessage collects, and the print text of PrintMessage.
inline constexpr std::size_t kErrorTextSize = 512;
inline constexpr std::size_t kPrintTextSize = 32768;
// The size that GetAsnVersion's three arrays must have at least.
inline constexpr std::size_t kVersionTextSize = 12;

// Encodes message into out and returns the number of octets written; 0, with out untouched,
// when the unit does not fit the 4,096-octet block or `capacity`, or is incomplete (an
// unset CHOICE, a missing mandatory member, an argument of another class than its operation
// value selects). Makes no heap allocation.
std::size_t EncodeMessage(const CSTAMsg& message, unsigned char* out, std::size_t capacity);

// Decodes the first complete unit of data[0, count) into message (default-constructed by
// the caller, who destroys it whatever the result); octets after it are ignored. False on
// any decode failure: then errorText, when given, receives the decoders' error text (at
// most 512 characters, one line per error) and octetsRead, when given, the number of octets
// read before the failure.
bool DecodeMessage(CSTAMsg& message, const unsigned char* data, std::size_t count,
                   std::ostream* errorText = nullptr, std::size_t* octetsRead = nullptr);

// Writes value as trace text to out, cut at 32,768 characters; no terminator is added.
void PrintMessage(const asn1::AsnType& value, std::ostream& out, bool tagMode = false,
                  std::uint16_t indentStep = 4);

// Copies the codec version "1, 2, 9, 12", the build date ("Aug 27 2013") and the build time
// ("11:34:30"), each NUL-terminated, into arrays of at least 12 characters.
void GetAsnVersion(char* version, char* date, char* time);

}  // namespace korvane::codec
