/*
 * Recognises texts that start with 'N' and copies one part out of them. The C3_has_ checks decide
 * whether a part is there; each C3_strcpy_ function runs its check first and then lets CopyToken
 * pick the text after 'N', '/' or '>'. "N<4711>Bob/22" gives "4711" for DN, "Bob" for NM and "22"
 * for EXT.
 */
#include "korvane/provider_requests/sfr_format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace korvane::provider {
namespace {

// 'N' is in the set so that a search starting at the leading 'N' skips it together with a '<'
// behind it.
constexpr std::string_view kSeparators = "N<!&/%>";

// Counts at most one character past the limit, which is enough to tell a text that is too long
// from one that just fits. The text must not be null.
std::size_t BoundedLength(const char* text) { return ::strnlen(text, kMaxSfrLength + 1); }

// The first token of source from its first `start` character on, into destination.
char* CopyToken(TextDestination destination, const char* source, char start) {
  const std::string_view text(source, BoundedLength(source));
  const std::size_t from = text.find(start);
  if (from == std::string_view::npos) return destination.chars;
  // The work copy makes extraction in place safe.
  std::array<char, kMaxSfrLength + 1> work{};
  // The bound is the text's own (at most the work copy's size); saying so lets -O3 see it.
  const std::string_view rest = text.substr(from, work.size());
  std::copy(rest.begin(), rest.end(), work.begin());

  const std::string_view copy(work.data(), rest.size());
  // Without a match the search gives npos; min turns that into the text's end, so a rest made of
  // separators alone yields length 0.
  const std::size_t begin = std::min(copy.size(), copy.find_first_not_of(kSeparators));
  const std::size_t end = std::min(copy.size(), copy.find_first_of(kSeparators, begin));
  const std::size_t length = end - begin;
  // A length equal to the size is refused too, because the terminator needs one more character.
  // The destination then keeps its old text, and the return value does not tell the two outcomes
  // apart.
  if (length == 0 || destination.chars == nullptr || length >= destination.size) {
    return destination.chars;
  }
  std::memcpy(destination.chars, copy.data() + begin, length);
  destination.chars[length] = '\0';
  return destination.chars;
}

}  // namespace

bool C3_is_SFR_format(const char* text) {
  if (text == nullptr) return false;
  const std::size_t length = BoundedLength(text);
  return length >= 2 && length <= kMaxSfrLength && text[0] == 'N';
}

bool C3_has_SFR_format_DN(const char* text) {
  if (!C3_is_SFR_format(text)) return false;
  std::size_t at = 1;
  if (text[1] == '<') {
    // "N<" alone would make text[2] the terminator, which the search below would accept as a valid
    // character.
    if (BoundedLength(text) < 3) return false;
    at = 2;
  }
  return std::string_view("!%&/>").find(text[at]) == std::string_view::npos;
}

bool C3_has_SFR_format_EXT(const char* text) {
  // strchr runs only after the format check, which has shown that the text ends within the limit.
  return C3_is_SFR_format(text) && std::strchr(text, '/') != nullptr;
}

bool C3_has_SFR_format_NM(const char* text) {
  if (!C3_is_SFR_format(text)) return false;
  const std::string_view view(text, BoundedLength(text));
  // Equal results from both directions mean exactly one '<', right behind the 'N', and exactly one
  // '>'.
  return view.find('<') == 1 && view.rfind('<') == 1 && view.find('>') != std::string_view::npos &&
         view.find('>') == view.rfind('>');
}

char* C3_strcpy_SFR_format_DN(TextDestination destination, const char* source) {
  if (!C3_has_SFR_format_DN(source)) return destination.chars;
  return CopyToken(destination, source, 'N');
}

char* C3_strcpy_SFR_format_EXT(TextDestination destination, const char* source) {
  if (!C3_has_SFR_format_EXT(source)) return destination.chars;
  return CopyToken(destination, source, '/');
}

char* C3_strcpy_SFR_format_NM(TextDestination destination, const char* source) {
  if (!C3_has_SFR_format_NM(source)) return destination.chars;
  return CopyToken(destination, source, '>');
}

}  // namespace korvane::provider
