/*
 * Formats text in the style of wsprintf, checking the arguments against the format before using
 * them. FormatChecked compares the number of percent signs with the number of arguments, then
 * FormatInto parses each conversion, tests it with Fits and appends the result to a BoundedText.
 * Output that is too long is cut, whereas a mismatch goes to wsprintf_PS_error_handler, which
 * empties the output and reports the format. Arguments carry their kind, so an integer is never
 * read as a pointer.
 */
#include "korvane/provider/safe_format.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "korvane/platform/bstr.h"
#include "korvane/platform/hresult.h"
#include "korvane/platform/last_error.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider/event_log.h"

namespace korvane::provider {
namespace {

// These numbers must agree with the entries in the provider's message table.
constexpr std::uint32_t kCountMismatchEvent = 1026;
constexpr std::uint32_t kConversionMismatchEvent = 1027;
constexpr std::uint16_t kFormatCategory = 22;
// Widths and precisions beyond the output's size change nothing; capping them keeps the
// scratch buffers fixed.
constexpr int kMaxFieldWidth = static_cast<int>(kFormatBufferSize);

using Kind = FormatArgument::Kind;

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kDword:
      return "DWORD";
    case Kind::kInt:
      return "int";
    case Kind::kText:
      return "LPCTSTR";
    case Kind::kWideText:
      return "LPCWSTR";
  }
  // Reached only for a value outside the enumerators.
  return "?";
}

// Describes the call by its argument types; a DWORD and an int end the line with "LPCTSTR, DWORD,
// int)".
std::string ErrorLine(std::span<const FormatArgument> arguments) {
  std::string line = "\n\nXelt_3rd: ERROR, wsprintf_PS(LPTSTR, LPCTSTR";
  for (const FormatArgument& argument : arguments) {
    line += ", ";
    line += KindName(argument.kind);
  }
  line += ")\n";
  return line;
}

// Appends up to a fixed number of characters, then drops the rest.
class BoundedText {
 public:
  // The buffer needs room for capacity + 1 characters, because Finish writes a terminator even
  // when the text is full.
  BoundedText(char* out, std::size_t capacity) : out_(out), capacity_(capacity) {}
  void Append(std::string_view text) {
    // size_ never exceeds capacity_, so this subtraction cannot wrap.
    const std::size_t count = std::min(text.size(), capacity_ - size_);
    std::copy_n(text.data(), count, out_ + size_);
    size_ += count;
  }
  void AppendPadded(std::string_view text, int width, bool leftJustified) {
    // Text "ab" with width 5 gets three spaces; text longer than the width is not cut here, since
    // only the precision shortens it.
    const std::size_t padding =
        width > 0 && static_cast<std::size_t>(width) > text.size() ? width - text.size() : 0;
    if (!leftJustified) AppendRepeated(' ', padding);
    Append(text);
    if (leftJustified) AppendRepeated(' ', padding);
  }
  std::size_t Finish() {
    out_[size_] = '\0';
    return size_;
  }

 private:
  void AppendRepeated(char c, std::size_t count) {
    count = std::min(count, capacity_ - size_);
    std::fill_n(out_ + size_, count, c);
    size_ += count;
  }

  char* out_;
  std::size_t capacity_;  // characters before the terminator
  std::size_t size_ = 0;
};

struct Conversion {
  bool leftJustified = false;
  bool alternate = false;
  bool zeroPadded = false;
  int width = 0;
  std::optional<int> precision;
  char size = 0;  // 'h', 'l' or 0
  char type = 0;
};

// Caps the value at each digit, so a long run of digits is consumed without growing the number.
// Without digits it returns 0, which makes a lone "." a precision of 0.
int ReadNumber(const char*& p) {
  int value = 0;
  while (*p >= '0' && *p <= '9') {
    value = std::min(value * 10 + (*p - '0'), kMaxFieldWidth);
    ++p;
  }
  return value;
}

// Reads the conversion after a '%' (p on the character after it); false when it is none
// wsprintfA knows. p ends after the conversion.
bool ReadConversion(const char*& p, Conversion& conversion) {
  // Flags may come in any order and repeat. A leading 0 is taken here, so "05d" means zero padding
  // and width 5.
  for (;; ++p) {
    if (*p == '-')
      conversion.leftJustified = true;
    else if (*p == '#')
      conversion.alternate = true;
    else if (*p == '0')
      conversion.zeroPadded = true;
    else
      break;
  }
  conversion.width = ReadNumber(p);
  if (*p == '.') {
    ++p;
    conversion.precision = ReadNumber(p);
  }
  // Takes a single size letter, so in "lld" the second l becomes the type and is refused.
  if (*p == 'h' || *p == 'l') conversion.size = *p++;
  conversion.type = *p;
  // Has to precede the increment, which would otherwise step past the end of the format.
  if (conversion.type == '\0') return false;
  ++p;
  return std::string_view("cCdiuxXsS").find(conversion.type) != std::string_view::npos;
}

bool IsInteger(Kind kind) { return kind == Kind::kDword || kind == Kind::kInt; }

// Whether the conversion reads a wide character or text: C and S unless 'h', c and s with 'l'.
bool IsWide(const Conversion& c) {
  const bool upper = c.type == 'C' || c.type == 'S';
  return upper ? c.size != 'h' : c.size == 'l';
}

// Guards the later reads: TextOf picks the pointer by the argument's kind, and this check ensures
// that the kind is the one the conversion asks for.
bool Fits(const Conversion& c, Kind kind) {
  switch (c.type) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
      return c.size != 'h' && IsInteger(kind);
    case 'c':
    case 'C':
      return IsInteger(kind);
    case 's':
    case 'S':
      return kind == (IsWide(c) ? Kind::kWideText : Kind::kText);
    default:
      return false;
  }
}

// Rebuilds the conversion for snprintf without its size letter, because the value is passed as a
// 32-bit int or unsigned while long may be 64 bits. "%08lX" with 0x1F becomes "%08X" and gives
// 0000001F.
std::string FormatInteger(const Conversion& c, const FormatArgument& argument) {
  std::string spec = "%";
  if (c.leftJustified) spec += '-';
  if (c.alternate) spec += '#';
  if (c.zeroPadded) spec += '0';
  if (c.width > 0) spec += std::to_string(c.width);
  if (c.precision) spec += "." + std::to_string(*c.precision);
  spec += c.type == 'i' ? 'd' : c.type;
  // Both kinds are reduced to the same 32 bits, so an int of -1 under %u prints 4294967295.
  const std::uint32_t bits =
      argument.kind == Kind::kInt ? static_cast<std::uint32_t>(argument.integer) : argument.dword;
  // Width and precision are capped at kFormatBufferSize, so twice that leaves room for a sign or
  // prefix as well.
  char text[2 * kFormatBufferSize];
  if (c.type == 'd' || c.type == 'i') {
    std::snprintf(text, sizeof text, spec.c_str(),
                  static_cast<int>(static_cast<std::int32_t>(bits)));
  } else {
    std::snprintf(text, sizeof text, spec.c_str(), static_cast<unsigned>(bits));
  }
  return text;
}

std::string TextOf(const Conversion& c, const FormatArgument& argument) {
  const std::size_t limit =
      c.precision ? static_cast<std::size_t>(*c.precision) : std::string_view::npos;
  if (argument.kind == Kind::kText) {
    if (argument.text == nullptr) return std::string("(null)").substr(0, limit);
    return std::string(std::string_view(argument.text).substr(0, limit));
  }
  if (argument.wideText == nullptr) return std::string("(null)").substr(0, limit);
  // Cuts before converting, so the precision counts UTF-16 units rather than output bytes.
  return platform::Utf16ToAnsi(std::u16string_view(argument.wideText).substr(0, limit));
}

std::string CharacterOf(const Conversion& c, const FormatArgument& argument) {
  const std::uint32_t bits =
      argument.kind == Kind::kInt ? static_cast<std::uint32_t>(argument.integer) : argument.dword;
  if (!IsWide(c)) return std::string(1, static_cast<char>(bits & 0xFF));
  const char16_t unit = static_cast<char16_t>(bits & 0xFFFF);
  return platform::Utf16ToAnsi(std::u16string_view(&unit, 1));
}

std::size_t CountPercentSigns(std::string_view format) {
  return static_cast<std::size_t>(std::count(format.begin(), format.end(), '%'));
}

// Formats into text; false, with text partly written, when a conversion is unknown or does
// not fit its argument.
bool FormatInto(BoundedText& text, const char* format, std::span<const FormatArgument> arguments) {
  std::size_t next = 0;
  for (const char* p = format; *p != '\0';) {
    if (*p != '%') {
      const char* run = p;
      while (*p != '\0' && *p != '%') ++p;
      text.Append(std::string_view(run, static_cast<std::size_t>(p - run)));
      continue;
    }
    ++p;
    if (*p == '%') {
      text.Append("%");
      ++p;
      continue;
    }
    Conversion c;
    // A conversion with no argument left is refused here, before the span is indexed.
    if (!ReadConversion(p, c) || next >= arguments.size()) return false;
    const FormatArgument& argument = arguments[next++];
    if (!Fits(c, argument.kind)) return false;
    switch (c.type) {
      case 's':
      case 'S':
        text.AppendPadded(TextOf(c, argument), c.width, c.leftJustified);
        break;
      case 'c':
      case 'C':
        text.AppendPadded(CharacterOf(c, argument), c.width, c.leftJustified);
        break;
      default:
        text.Append(FormatInteger(c, argument));
        break;
    }
  }
  return true;
}

}  // namespace

// Returns the number of characters written without the terminator, or 0 after an error.
int FormatChecked(std::span<char> out, const char* format,
                  std::span<const FormatArgument> arguments) {
  if (format == nullptr || CountPercentSigns(format) != arguments.size()) {
    return wsprintf_PS_error_handler(out, format, kCountMismatchEvent, ErrorLine(arguments));
  }
  // Comes after the count check, so a mismatch is reported even without an output buffer, and
  // before the subtraction below, which would wrap for size 0.
  if (out.empty()) return 0;
  BoundedText text(out.data(), std::min(out.size(), kFormatBufferSize) - 1);
  if (!FormatInto(text, format, arguments)) {
    return wsprintf_PS_error_handler(out, format, kConversionMismatchEvent, ErrorLine(arguments));
  }
  return static_cast<int>(text.Finish());
}

// Clears the first character so that partly formatted text is not seen as a result. The format is
// passed on as plain text and a null one is shown as "(null)".
int wsprintf_PS_error_handler(std::span<char> out, const char* format, std::uint32_t eventId,
                              std::string_view errorLine) {
  if (!out.empty()) out[0] = '\0';
  platform::SetLastError(static_cast<std::uint32_t>(platform::ERROR_INVALID_DATA));
  const char* shown = format != nullptr ? format : "(null)";
  WriteEventLog(nullptr, kEventSourceName, platform::EVENTLOG_ERROR_TYPE, kFormatCategory, eventId,
                shown, 0, nullptr);
  TspOutputDebugString(errorLine);
  TspOutputDebugString("FormatString: \"");
  TspOutputDebugString(shown);
  TspOutputDebugString("\"\n");
  return 0;
}

}  // namespace korvane::provider
