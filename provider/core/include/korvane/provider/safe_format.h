// The guarded formatting of every debug and event text: wsprintf_PS formats only when its
// format fits its arguments, and otherwise leaves an empty text and reports the format.
//
//   char text[kFormatBufferSize];
//   wsprintf_PS(text, "dwSwitchID = %08lxH (%ld)", dwSwitchID, dwSwitchID);
//
// Arguments are of four kinds, named in the error line as the original overloads named them:
// DWORD (std::uint32_t), int (std::int32_t), LPCTSTR (const char*, a text) and LPCWSTR
// (const char16_t*, written as UTF-8). Other types do not compile: cast them.
//
// The format follows wsprintfA: %[-][#][0][width][.precision][h|l]type with type c, C, d, i,
// u, x, X, s, S, and %% for a percent sign; an 'l' before an integer type still means 32 bits.
// A format is refused when its count of '%' differs from the number of arguments (a doubled
// percent sign counts twice: "%lu%%" needs three), with event 1026; or when a conversion is
// unknown or does not fit its argument's kind (a text for %d, a number for %s), with event
// 1027. A refused format gives the empty text, the thread's last error ERROR_INVALID_DATA,
// the event (category 22, the format as insertion text) and four debug texts: the error line
// naming the arguments ("\n\nXelt_3rd: ERROR, wsprintf_PS(LPTSTR, LPCTSTR, DWORD)\n"),
// "FormatString: \"", the format, "\"\n". The result is then 0.
//
// The output is cut at the buffer's size and at kFormatBufferSize characters, terminator
// included; the result is the number of characters written before the terminator. A null
// text argument is written as "(null)". Any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace korvane::provider {

inline constexpr std::size_t kFormatBufferSize = 1024;

struct FormatArgument {
  enum class Kind { kDword, kInt, kText, kWideText };
  Kind kind;
  union {
    std::uint32_t dword;
    std::int32_t integer;
    const char* text;
    const char16_t* wideText;
  };
};

constexpr FormatArgument MakeFormatArgument(std::uint32_t value) {
  FormatArgument a{FormatArgument::Kind::kDword, {}};
  a.dword = value;
  return a;
}
constexpr FormatArgument MakeFormatArgument(std::int32_t value) {
  FormatArgument a{FormatArgument::Kind::kInt, {}};
  a.integer = value;
  return a;
}
constexpr FormatArgument MakeFormatArgument(const char* value) {
  FormatArgument a{FormatArgument::Kind::kText, {}};
  a.text = value;
  return a;
}
constexpr FormatArgument MakeFormatArgument(const char16_t* value) {
  FormatArgument a{FormatArgument::Kind::kWideText, {}};
  a.wideText = value;
  return a;
}
inline FormatArgument MakeFormatArgument(char* value) {
  return MakeFormatArgument(static_cast<const char*>(value));
}
inline FormatArgument MakeFormatArgument(char16_t* value) {
  return MakeFormatArgument(static_cast<const char16_t*>(value));
}
// Any other type (size_t, long, bool, pointers, std::string) is refused at compile time.
template <typename T>
FormatArgument MakeFormatArgument(T) = delete;

// The formatter behind the family: checks, formats or reports.
int FormatChecked(std::span<char> out, const char* format,
                  std::span<const FormatArgument> arguments);

template <typename... Args>
int wsprintf_PS(std::span<char> out, const char* format, const Args&... args) {
  const std::array<FormatArgument, sizeof...(Args)> arguments{MakeFormatArgument(args)...};
  return FormatChecked(out, format, arguments);
}

// The refusal: empty output, last error, the event, the four debug texts. Returns 0.
int wsprintf_PS_error_handler(std::span<char> out, const char* format, std::uint32_t eventId,
                              std::string_view errorLine);

}  // namespace korvane::provider
