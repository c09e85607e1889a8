// Writes REGEDIT4 text (the format is described in registry_regedit.h).
#include <cstring>

#include "registry_regedit.h"

namespace korvane::platform {
namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr std::size_t kMaxColumns = 80;

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view text) {
  // The cast to unsigned matters: a plain char may be signed, and every byte from 0x80 up would
  // then fail the range tests below.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    // Only the second byte's range depends on the lead. After E0 it starts at A0, since E0 80 to
    // E0 9F would be overlong; after ED it ends at 9F, which shuts out the surrogates. F0 and F4
    // likewise bar overlong forms and values above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      // Lands here for 80 to BF, which cannot start a character, for C0 and C1, which could only
      // start overlong forms, and for F5 and up.
      return false;
    }
    // The length test has to come first, because it keeps the reads of bytes[i + 1] and those in
    // the loop below inside the text.
    if (text.size() - i < length || bytes[i + 1] < low || bytes[i + 1] > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

void AppendQuoted(std::string_view text, std::string* out) {
  out->push_back('"');
  for (char c : text) {
    // kEscapedBytes and kEscapeLetters are parallel: the position of a byte in the first picks its
    // letter in the second, so both must change together.
    std::size_t escape = kEscapedBytes.find(c);
    if (escape == std::string_view::npos) {
      out->push_back(c);
    } else {
      out->push_back('\\');
      out->push_back(kEscapeLetters[escape]);
    }
  }
  out->push_back('"');
}

// The REG_SZ's text without its zero, when it is written as "text".
bool AsQuotableText(const RegValue& value, std::string_view* text) {
  // A REG_SZ with no data or no final zero fails here and is written as hex bytes instead, so the
  // exact data survives. A lone zero byte passes and gives "".
  if (value.type != REG_SZ || value.data.empty() || value.data.back() != 0) return false;
  std::string_view bytes(reinterpret_cast<const char*>(value.data.data()), value.data.size() - 1);
  if (bytes.find('\0') != std::string_view::npos || !IsUtf8(bytes)) return false;
  *text = bytes;
  return true;
}

void AppendHexNumber(std::uint32_t number, std::size_t minDigits, std::string* out) {
  // Eight digits hold any 32-bit number, so minDigits must not exceed 8. Digits are collected
  // lowest first and emitted backwards: 0x1f with minDigits 8 gives 0000001f. The do loop makes
  // zero yield one digit.
  char digits[8];
  std::size_t count = 0;
  do {
    digits[count++] = kHex[number & 15];
    number >>= 4;
  } while (number != 0);
  while (count < minDigits) digits[count++] = '0';
  while (count > 0) out->push_back(digits[--count]);
}

// "xx,xx,..."; with `wrap`, a line that would pass kMaxColumns ends in ",\" and the bytes go
// on after two spaces. `column` is where the bytes start on their line.
void AppendHexBytes(const std::vector<std::uint8_t>& data, std::size_t column, bool wrap,
                    std::string* out) {
  std::size_t onLine = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    bool last = i + 1 == data.size();
    // Room for "xx" and, unless last, the comma and a backslash after it.
    std::size_t needed = last ? 2 : 4;
    // Requiring a byte on the line first prevents a break straight after a long name. A
    // continuation line starts at column 2 and takes 25 bytes, reaching column 77; a further byte
    // needs 77 + 4 = 81 columns and wraps, unless it is the last, which ends at 79.
    if (wrap && onLine > 0 && column + needed > kMaxColumns) {
      out->append("\\\n  ");
      column = 2;
      onLine = 0;
    }
    out->push_back(kHex[data[i] >> 4]);
    out->push_back(kHex[data[i] & 15]);
    column += 2;
    if (!last) {
      out->push_back(',');
      ++column;
    }
    ++onLine;
  }
}

void AppendValueLine(std::string_view name, const RegValue& value, bool wrap, std::string* out) {
  // `out` may already hold earlier lines, so the column of the first hex byte is measured from
  // here.
  std::size_t lineStart = out->size();
  if (name.empty()) {
    out->push_back('@');
  } else {
    AppendQuoted(name, out);
  }
  out->push_back('=');
  std::string_view text;
  if (AsQuotableText(value, &text)) {
    AppendQuoted(text, out);
  } else if (value.type == REG_DWORD && value.data.size() == 4) {
    // The data is little-endian, so the loop runs from the last byte to the first: 01 00 00 00
    // becomes 1 and prints as dword:00000001. A REG_DWORD of another size takes the hex branch,
    // which keeps its bytes as they are.
    std::uint32_t number = 0;
    for (std::size_t i = 4; i-- > 0;) number = number << 8 | value.data[i];
    out->append("dword:");
    AppendHexNumber(number, 8, out);
  } else {
    if (value.type == REG_BINARY) {
      out->append("hex:");
    } else {
      out->append("hex(");
      AppendHexNumber(value.type, 1, out);
      out->append("):");
    }
    AppendHexBytes(value.data, out->size() - lineStart, wrap, out);
  }
}

void AppendSection(const RegistryNode& node, std::string* path, std::string* out) {
  // A key's values must all follow its own header before any child's header is written, because a
  // value line belongs to the section above it.
  out->append("[").append(*path).append("]\n");
  for (const auto& [name, value] : node.values) {
    AppendValueLine(name, value, true, out);
    out->push_back('\n');
  }
  out->push_back('\n');
  for (const auto& [name, child] : node.children) {
    // One path buffer serves the whole recursion. Cutting it back to `keep` after each child stops
    // a sibling from inheriting that child's name.
    std::size_t keep = path->size();
    path->append("\\").append(name);
    AppendSection(*child, path, out);
    path->resize(keep);
  }
}

}  // namespace

std::string WriteRegeditText(const RegistryNode& node, std::string_view path) {
  std::string out = "REGEDIT4\n\n";
  // AppendSection grows and shrinks the path in place, so it works on a copy of the caller's view.
  std::string sectionPath(path);
  AppendSection(node, &sectionPath, &out);
  return out;
}

std::string RegeditValueLine(std::string_view name, const RegValue& value, bool wrap) {
  std::string out;
  AppendValueLine(name, value, wrap, &out);
  return out;
}

}  // namespace korvane::platform
