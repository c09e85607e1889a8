// Splits ASN.1 module text into tokens. Comments are dropped, except `--@` annotations,
// which become one Annotation token holding the rest of their line. A number that does not
// fit 64 bits is an error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "source.h"

namespace korvane::asn1c {

enum class TokenKind {
  kIdentifier,  // starts with a lower-case letter
  kTypeRef,     // starts with an upper-case letter (keywords included)
  kNumber,
  kString,      // "..." (quotes removed)
  kAssign,      // ::=
  kEllipsis,    // ...
  kRange,       // ..
  kPunct,       // one of { } ( ) [ ] , ; | . -
  kAnnotation,  // --@ text (text = rest of the line, trimmed)
  kEnd,
};

struct Token {
  TokenKind kind;
  std::string text;
  SourcePos pos;
  uint64_t number = 0;  // kNumber: its value
};

std::vector<Token> Tokenize(const std::string& text, const std::string* file);

}  // namespace korvane::asn1c
