/*
 * Formats trace text into a fixed char array and drops what does not fit. Strings and values clear
 * lineStart and Indent sets it, while IncIndent and DecIndent change only the width that the next
 * Indent writes.
 */
#include "korvane/asn1/obgstream.h"

#include <algorithm>
#include <cstring>

#include "korvane/asn1/asn_type.h"

namespace korvane::asn1 {

std::streamsize FixedArrayStreamBuf::xsputn(const char* s, std::streamsize n) {
  std::streamsize room = epptr() - pptr();
  // With 12 octets of room and n = 50, 12 are copied and 12 returned.
  std::streamsize count = std::min(n, room);
  if (count > 0) {
    std::memcpy(pptr(), s, static_cast<std::size_t>(count));
    pbump(static_cast<int>(count));
  }
  return count;  // fewer than n: the stream turns bad and ignores the rest
}

obgstream::obgstream(char* array, std::size_t size, bool tagMode, std::uint16_t indentStep)
    : std::ostream(nullptr), tagMode(tagMode), indentStep(indentStep), buffer_(array, size) {
  // The base is constructed before buffer_, so it starts with a null buffer and in the bad state;
  // setting the real buffer here also clears that state.
  rdbuf(&buffer_);
}

obgstream& obgstream::operator<<(const char* text) {
  // The cast picks the std::ostream operator; without it this overload would call itself.
  static_cast<std::ostream&>(*this) << text;
  lineStart = false;
  return *this;
}

obgstream& obgstream::operator<<(const unsigned char* text) {
  return *this << reinterpret_cast<const char*>(text);
}

obgstream& obgstream::operator<<(const signed char* text) {
  return *this << reinterpret_cast<const char*>(text);
}

obgstream& obgstream::operator<<(std::string_view text) {
  write(text.data(), static_cast<std::streamsize>(text.size()));
  lineStart = false;
  return *this;
}

obgstream& obgstream::operator<<(const AsnType& value) {
  value.Print(*this);
  // Holds even when Print finishes with EndLine.
  lineStart = false;
  return *this;
}

obgstream& IncIndent(obgstream& os) {
  os.indent = static_cast<std::uint16_t>(os.indent + os.indentStep);
  return os;
}

// Has to undo an earlier IncIndent: the 16-bit value wraps, so 0 - 4 would become 65532.
obgstream& DecIndent(obgstream& os) {
  os.indent = static_cast<std::uint16_t>(os.indent - os.indentStep);
  return os;
}

obgstream& Indent(obgstream& os) {
  static constexpr char kBlanks[] =
      "                                                                ";
  constexpr std::size_t kRun = sizeof kBlanks - 1;
  // An indent wider than kBlanks is written in several runs.
  for (std::size_t left = os.indent; left > 0;) {
    std::size_t n = std::min(left, kRun);
    os.write(kBlanks, static_cast<std::streamsize>(n));
    left -= n;
  }
  os.lineStart = true;
  return os;
}

obgstream& EndLine(obgstream& os) {
  // lineStart stays as it was; a new line counts as started only after Indent.
  os.put('\n');
  os.flush();
  return os;
}

}  // namespace korvane::asn1
