/*
 * Turns a script's words into numbers, UTF-16 text or bytes for the verbs, and prints the line for
 * a started request.
 */
#include "verb_support.h"

#include <sstream>

namespace korvane::tapi::host {

std::string Hex(DWORD value) {
  std::ostringstream text;
  text << "0x" << std::hex << std::uppercase << value;
  return text.str();
}

std::u16string Wide(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::string Started(VerbContext& c, const Request& r, const std::string& extra) {
  if (!r.started()) return Failed(r.returned);
  // The call number appears only when the request created a call, since ids count from 1.
  c.print("REQUEST request=" + std::to_string(r.id) +
          (r.call != 0 ? " call=" + std::to_string(r.call) : "") + extra);
  return "";
}

bool Numbers(const Words& words, std::size_t count, std::vector<DWORD>* out) {
  // Starts at 1, past the verb itself; values read before a bad one stay in *out.
  for (std::size_t i = 1; i <= count; ++i) {
    std::optional<DWORD> n = NumberArgument(words.at(i));
    if (!n) return false;
    out->push_back(*n);
  }
  return true;
}

std::optional<std::vector<unsigned char>> HexBytes(const std::string& text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<unsigned char> bytes;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const std::string pair = text.substr(i, 2);
    // Checked first because std::stoul accepts signs and leading spaces: "+A" would pass as 10.
    if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return std::nullopt;
    bytes.push_back(static_cast<unsigned char>(std::stoul(pair, nullptr, 16)));
  }
  return bytes;
}

}  // namespace korvane::tapi::host
