/*
 * Makes one pass over the module text and turns it into tokens that each carry the position of
 * their first character. Tokenize builds a Lexer for a single run. Run alternates between skipping
 * blanks and comments, which can itself append annotation tokens, and reading one token with Next.
 * Both move through the text by Advance alone, which keeps offset, line and column in step. The
 * list ends with a kEnd token unless a CompileError stops the run.
 */
#include "lexer.h"

#include <cctype>

#include "text.h"

namespace korvane::asn1c {
namespace {

class Lexer {
 public:
  Lexer(const std::string& text, const std::string* file) : text_(text), file_(file) {}

  std::vector<Token> Run() {
    std::vector<Token> tokens;
    for (;;) {
      SkipBlanksAndComments(tokens);
      // Taken after the skipping, so that a token's position is its own first character and not
      // the blank before it.
      SourcePos pos = Pos();
      if (i_ >= text_.size()) {
        tokens.push_back({TokenKind::kEnd, "", pos});
        return tokens;
      }
      tokens.push_back(Next(pos));
    }
  }

 private:
  SourcePos Pos() const { return {file_, line_, col_}; }
  // Past the end this gives '\0', so lookahead such as At(2) needs no bounds check and the
  // scanning loops can test for '\0' to stop.
  char At(size_t k = 0) const { return i_ + k < text_.size() ? text_[i_ + k] : '\0'; }
  void Advance(size_t n = 1) {
    for (size_t k = 0; k < n && i_ < text_.size(); ++k, ++i_) {
      if (text_[i_] == '\n') {
        ++line_;
        col_ = 1;
      } else {
        ++col_;
      }
    }
  }

  // Loops until neither a blank nor a comment follows, since one comment may come straight after
  // another.
  void SkipBlanksAndComments(std::vector<Token>& tokens) {
    for (;;) {
      while (std::isspace(static_cast<unsigned char>(At()))) Advance();
      if (At() == '-' && At(1) == '-') {
        SourcePos pos = Pos();
        // Must be tested before the plain comment case, which would drop the annotation. An
        // annotation runs to the end of its line, and a second "--" does not close it.
        if (At(2) == '@') {
          Advance(3);
          std::string rest;
          while (At() != '\n' && At() != '\0') {
            rest += At();
            Advance();
          }
          tokens.push_back({TokenKind::kAnnotation, Trim(rest), pos});
          continue;
        }
        Advance(2);
        // A "--" comment ends at the next "--" or at the end of the line.
        while (At() != '\n' && At() != '\0' && !(At() == '-' && At(1) == '-')) Advance();
        // At a newline or the end of the text there is no closing "--" to step over. In "a -- note
        // -- b" the closing pair is skipped and b becomes a token.
        if (At() == '-') Advance(2);
        continue;
      }
      if (At() == '/' && At(1) == '*') {
        SourcePos pos = Pos();
        Advance(2);
        while (!(At() == '*' && At(1) == '/')) {
          if (At() == '\0') throw CompileError(pos, "unterminated comment");
          Advance();
        }
        Advance(2);
        continue;
      }
      return;
    }
  }

  Token Next(const SourcePos& pos) {
    char c = At();
    if (std::isalpha(static_cast<unsigned char>(c))) {
      std::string word;
      // Hyphens belong to names, but never two in a row and never at the end. Underscores
      // are accepted too, for the named values that print with them (no_reason_given).
      while (std::isalnum(static_cast<unsigned char>(At())) || At() == '_' ||
             (At() == '-' && At(1) != '-' && std::isalnum(static_cast<unsigned char>(At(1))))) {
        word += At();
        Advance();
      }
      bool upper = std::isupper(static_cast<unsigned char>(word[0]));
      return {upper ? TokenKind::kTypeRef : TokenKind::kIdentifier, word, pos};
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
      std::string digits;
      while (std::isdigit(static_cast<unsigned char>(At()))) {
        digits += At();
        Advance();
      }
      // Empty when the digits do not fit 64 bits. A sign is never part of a number: "-5" gives the
      // punctuation "-" and then the number 5.
      std::optional<uint64_t> value = DecimalValue(digits);
      if (!value) throw CompileError(pos, "number " + digits + " is too large");
      return {TokenKind::kNumber, digits, pos, *value};
    }
    if (c == '"') {
      Advance();
      std::string s;
      while (At() != '"') {
        if (At() == '\0' || At() == '\n') throw CompileError(pos, "unterminated string");
        s += At();
        Advance();
      }
      Advance();
      return {TokenKind::kString, s, pos};
    }
    if (c == ':' && At(1) == ':' && At(2) == '=') {
      Advance(3);
      return {TokenKind::kAssign, "::=", pos};
    }
    // Three dots are tried before two, or "..." would come out as a range and a stray dot. In
    // "0..127" the digit loop stops at the first dot, giving 0, ".." and 127.
    if (c == '.' && At(1) == '.') {
      if (At(2) == '.') {
        Advance(3);
        return {TokenKind::kEllipsis, "...", pos};
      }
      Advance(2);
      return {TokenKind::kRange, "..", pos};
    }
    static const std::string kPunct = "{}()[],;|.-<>";
    if (kPunct.find(c) != std::string::npos) {
      Advance();
      return {TokenKind::kPunct, std::string(1, c), pos};
    }
    throw CompileError(pos, std::string("unexpected character '") + c + "'");
  }

  // Held by reference, so the text must outlive the Lexer. The file pointer goes into every
  // position, so that string must live as long as the positions are used.
  const std::string& text_;
  const std::string* file_;
  size_t i_ = 0;
  int line_ = 1;
  int col_ = 1;
};

}  // namespace

std::vector<Token> Tokenize(const std::string& text, const std::string* file) {
  return Lexer(text, file).Run();
}

}  // namespace korvane::asn1c
