/*
 * Formats printf-style text and passes it to the streams a Console holds; Printf and FormatText
 * both leave the work to VFormat.
 */
#include "korvane/tools/console.h"

#include <cstdarg>
#include <cstdio>
#include <istream>
#include <ostream>

namespace korvane::tools {
namespace {

std::string VFormat(const char* format, std::va_list args) {
  // The measuring pass uses up its va_list, so it gets a copy and args stays fresh for the writing
  // pass.
  std::va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

}  // namespace

void Console::Print(std::string_view text) { out_ << text; }

void Console::Printf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  out_ << VFormat(format, args);
  va_end(args);
}

void Console::WaitForCharacter() {
  // Shows a pending prompt before the wait.
  out_.flush();
  in_.get();
}

std::string FormatText(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string text = VFormat(format, args);
  va_end(args);
  return text;
}

}  // namespace korvane::tools
