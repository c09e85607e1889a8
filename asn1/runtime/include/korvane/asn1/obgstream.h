// The trace text stream through which every ASN.1 value prints itself and into
// which decoders write their error texts.
//
// The stream writes into a fixed character array supplied by its creator.
// Characters beyond the array's size are dropped; the stream then stays failed
// and ignores further output, so a long text is cut at the array's size.
// On top of a plain text stream it keeps an indentation level with a fixed step,
// a flag telling whether the stream stands right after an indentation, and a tag
// mode in which values and comments are wrapped in markup marks.
//
// Thread rules: a stream belongs to the one call that created it. The array must
// outlive the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <type_traits>

namespace korvane::asn1 {

class AsnType;

// A stream buffer over a fixed array that drops what does not fit.
class FixedArrayStreamBuf : public std::streambuf {
 public:
  FixedArrayStreamBuf(char* array, std::size_t size) { setp(array, array + size); }

  std::string_view Text() const { return {pbase(), static_cast<std::size_t>(pptr() - pbase())}; }

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  // A full array: report failure, so the stream turns bad and ignores the rest.
  int_type overflow(int_type) override { return traits_type::eof(); }
};

class obgstream : public std::ostream {
 public:
  // A stream over [array, array + size); the text is not NUL-terminated.
  obgstream(char* array, std::size_t size, bool tagMode = false, std::uint16_t indentStep = 4);
  obgstream(const obgstream&) = delete;
  obgstream& operator=(const obgstream&) = delete;

  bool lineStart = true;         // right after Indent; cleared by a string or a value
  bool tagMode = false;          // wrap values and comments in marks
  std::uint16_t indent = 0;      // blanks that Indent writes
  std::uint16_t indentStep = 4;  // change of indent by IncIndent and DecIndent

  // The text written so far (at most the array's size).
  std::string_view Text() const { return buffer_.Text(); }

  // Strings and values clear lineStart.
  obgstream& operator<<(const char* text);
  obgstream& operator<<(const unsigned char* text);
  obgstream& operator<<(const signed char* text);
  obgstream& operator<<(std::string_view text);
  obgstream& operator<<(const std::string& text) { return *this << std::string_view(text); }
  obgstream& operator<<(const AsnType& value);

  // Manipulators: IncIndent, DecIndent, Indent, EndLine.
  obgstream& operator<<(obgstream& (*manipulator)(obgstream&)) { return manipulator(*this); }
  // Base stream manipulators (std::hex, std::setw's kin through the base).
  obgstream& operator<<(std::ios_base& (*manipulator)(std::ios_base&)) {
    manipulator(*this);
    return *this;
  }

  // Single characters and numbers leave lineStart unchanged.
  template <typename T>
  requires std::is_arithmetic_v<T> obgstream& operator<<(T value) {
    static_cast<std::ostream&>(*this) << value;
    return *this;
  }

  // Marks and comments for the current mode.
  const char* CnstOpen() const { return tagMode ? "<CNST>" : ""; }
  const char* CnstClose() const { return tagMode ? "</CNST>" : ""; }
  const char* TbitOpen() const { return tagMode ? "<TBIT>" : ""; }
  const char* TbitClose() const { return tagMode ? "</TBIT>" : ""; }
  const char* RemOpen() const { return tagMode ? "<REM>" : ""; }
  const char* RemClose() const { return tagMode ? "</REM>" : ""; }
  const char* SequenceComment() const {
    return tagMode ? "<REM>-- SEQUENCE -- </REM>" : "-- SEQUENCE -- ";
  }
  const char* SequenceOfComment() const {
    return tagMode ? "<REM>-- SEQUENCE OF -- </REM>" : "-- SEQUENCE OF -- ";
  }
  const char* ChoiceComment() const {
    return tagMode ? "<REM>-- CHOICE -- </REM>" : "-- CHOICE -- ";
  }
  const char* SetComment() const { return tagMode ? "<REM>-- SET -- </REM>" : "-- SET -- "; }
  const char* TrueBitsComment() const {
    return tagMode ? "<REM>-- true bits -- </REM>" : "-- true bits -- ";
  }

 private:
  FixedArrayStreamBuf buffer_;
};

// indent += indentStep.
obgstream& IncIndent(obgstream& os);
// indent -= indentStep (calls come in pairs with IncIndent).
obgstream& DecIndent(obgstream& os);
// Writes indent blanks, then sets lineStart.
obgstream& Indent(obgstream& os);
// Writes a line feed and flushes; lineStart is not changed.
obgstream& EndLine(obgstream& os);

}  // namespace korvane::asn1
