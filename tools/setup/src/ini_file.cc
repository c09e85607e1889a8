/*
 * Finds a value in one pass over the text, line by line, with a state that tells whether the
 * wanted section is still to come, open or over. The helpers return views into the caller's text;
 * the value is copied only at the end, where the fallback and the length limit apply.
 */
#include "korvane/setup/ini_file.h"

#include <optional>

#include "korvane/tools/ascii_case.h"

namespace korvane::setup {
namespace {

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// The size test keeps a lone quote as it is, since it would otherwise match itself as both ends.
std::string_view Unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Cuts the text into lines at "\r\n", "\n" or "\r" and hands each to `line` until it
// answers a value.
template <class F>
std::optional<std::string_view> EachLine(std::string_view text, F line) {
  while (!text.empty()) {
    const auto end = text.find_first_of("\r\n");
    const std::string_view current = text.substr(0, end);
    if (auto found = line(current)) return found;
    if (end == std::string_view::npos) break;
    // "\r\n" is removed as one line end; a single "\r" or "\n" takes one character.
    text.remove_prefix(end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1));
  }
  return std::nullopt;
}

}  // namespace

std::string ReadIniValue(std::string_view text, std::string_view section, std::string_view name,
                         std::string_view fallback, std::size_t bufferSize) {
  // A UTF-8 byte order mark would otherwise stand before the first '[' and hide that section.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  enum class Where { Before, Inside, After } where = Where::Before;
  const auto value = EachLine(text, [&](std::string_view raw) -> std::optional<std::string_view> {
    const std::string_view line = Trimmed(raw);
    if (!line.empty() && line.front() == '[') {
      // For "[Setup]" the bracket is at 6, so 5 characters are taken. Without a ']' the count is
      // huge and substr takes the rest of the line.
      const std::string_view header = line.substr(1, line.find(']') - 1);
      // Any header ends the open section, so a second section of the same name is not searched.
      if (where == Where::Inside) where = Where::After;
      if (where == Where::Before && tools::SameIgnoringAsciiCase(Trimmed(header), section))
        where = Where::Inside;
      return std::nullopt;
    }
    const auto equals = line.find('=');
    if (where != Where::Inside || equals == std::string_view::npos) return std::nullopt;
    if (!tools::SameIgnoringAsciiCase(Trimmed(line.substr(0, equals)), name)) return std::nullopt;
    return Unquoted(Trimmed(line.substr(equals + 1)));
  });
  // A value that is present but empty stays empty; only a missing one gives the fallback.
  std::string result(value ? *value : fallback);
  if (bufferSize == 0) return {};
  // One place is kept for the terminating zero: a buffer of 260 holds at most 259 characters.
  if (result.size() > bufferSize - 1) result.resize(bufferSize - 1);
  return result;
}

}  // namespace korvane::setup
