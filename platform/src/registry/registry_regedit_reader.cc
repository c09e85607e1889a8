// Reads REGEDIT4 text (the format is described in registry_regedit.h).
#include <cctype>
#include <optional>

#include "registry_regedit.h"

namespace korvane::platform {
namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `prefix` must be in lower case, since only the characters of `text` are lowered.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// 1 to 8 hex digits, the whole of `text`.
std::optional<std::uint32_t> HexNumber(std::string_view text) {
  // Eight digits of four bits fill the 32 bits exactly, so the shift below never loses a digit.
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint32_t number = 0;
  for (char c : text) {
    int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    number = number << 4 | static_cast<std::uint32_t>(digit);
  }
  return number;
}

// "01,ff, 2" (an empty list, and one trailing comma, allowed).
std::optional<std::vector<std::uint8_t>> HexBytes(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  text = TrimLeft(TrimRight(text));
  while (!text.empty()) {
    std::size_t comma = text.find(',');
    std::string_view token = TrimLeft(TrimRight(text.substr(0, comma)));
    std::optional<std::uint32_t> byte;
    // An empty token fails in HexNumber, so "01,,02" is refused.
    if (token.size() > 2 || !(byte = HexNumber(token))) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(*byte));
    // After a trailing comma nothing is left and the loop ends, which is why "01," passes as one
    // byte.
    text = comma == std::string_view::npos ? std::string_view{} : TrimLeft(text.substr(comma + 1));
  }
  return bytes;
}

// Walks the text once, with rest_ always at the first line not yet taken. Key lines set section_,
// value lines store into it, and a faulty line becomes a problem while reading goes on. It keeps
// views and references to its arguments, so they must outlive it.
class Reader {
 public:
  Reader(std::string_view text, const RegeditSectionTarget& target,
         std::vector<RegeditProblem>* problems)
      : rest_(text), target_(target), problems_(problems) {}

  bool Run() {
    if (!IsRegeditText(rest_)) return false;
    std::string_view line;
    NextLine(&line);
    while (NextLine(&line)) {
      line = TrimLeft(line);
      if (TrimRight(line).empty() || line.front() == ';') continue;
      if (line.front() == '[') {
        ReadSectionLine(line);
      } else {
        ReadValueLine(line);
      }
    }
    return true;
  }

 private:
  // The next physical line without its line end.
  bool NextLine(std::string_view* line) {
    if (rest_.empty()) return false;
    std::size_t end = rest_.find('\n');
    *line = rest_.substr(0, end);
    rest_ = end == std::string_view::npos ? std::string_view{} : rest_.substr(end + 1);
    if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
    // The only place that counts lines, so continuation lines are counted too and reported numbers
    // match the file.
    ++lineNumber_;
    return true;
  }

  // The next line when it continues a hex run (it starts with a hex digit), else nothing:
  // a key or value line after a stray backslash is read as what it is.
  bool NextContinuationLine(std::string_view* line) {
    // Looks ahead without moving rest_; a line that does not continue the run stays there for Run
    // to read.
    std::size_t end = rest_.find('\n');
    std::string_view next = TrimLeft(rest_.substr(0, end));
    if (next.empty() || HexDigit(next.front()) < 0) return false;
    return NextLine(line);
  }

  void Problem(std::size_t line, std::string reason) {
    problems_->push_back({line, std::move(reason)});
  }

  void ReadSectionLine(std::string_view line) {
    // Cleared first, so that after any early return the values below are reported rather than
    // stored into the previous section's key.
    section_ = nullptr;
    sectionLine_ = lineNumber_;
    // The last ']' closes the line, so a key name may contain one: "[A\b]c]" names A\b]c.
    std::size_t close = line.rfind(']');
    if (close == std::string_view::npos) return Problem(lineNumber_, "a key line without its ']'");
    if (!TrimRight(line.substr(close + 1)).empty()) {
      return Problem(lineNumber_, "text after the ']' of a key line");
    }
    std::string_view name = line.substr(1, close - 1);
    if (!name.empty() && name.front() == '-') {
      return Problem(lineNumber_, "deleting a key ([-...]) is not supported");
    }
    std::vector<std::string> path = SplitKeyPath(name);
    if (path.empty()) return Problem(lineNumber_, "a key line without a key");
    // The root name does not count as a level. The check for an empty path above keeps the
    // subtraction from wrapping.
    if (path.size() - 1 > kMaxKeyDepth) {
      return Problem(lineNumber_,
                     "a key more than " + std::to_string(kMaxKeyDepth) + " levels deep");
    }
    for (const std::string& segment : path) {
      if (!IsStorableKeyName(segment)) return Problem(lineNumber_, "a key name with a line break");
    }
    std::string why;
    section_ = target_(path, &why);
    if (section_ == nullptr) Problem(lineNumber_, std::move(why));
  }

  void ReadValueLine(std::string_view line) {
    // Reading the data can advance lineNumber_ over continuation lines; problems are to name the
    // line the value starts on.
    std::size_t first = lineNumber_;
    std::string name;
    if (line.front() == '@') {
      line.remove_prefix(1);
    } else if (line.front() != '"' || !ReadQuoted(&line, &name)) {
      SkipContinuation(line);
      return Problem(first, line.front() == '"' ? quoteProblem_
                                                : "a value line not starting with \"name\"= or @=");
    }
    line = TrimLeft(line);
    if (line.empty() || line.front() != '=') {
      SkipContinuation(line);
      return Problem(first, "no '=' after the value's name");
    }
    line = TrimLeft(line.substr(1));
    // Read before section_ is checked, so a value that cannot be placed still uses up its
    // continuation lines and they are not taken for lines of their own.
    std::optional<RegValue> value = ReadData(line);
    if (!value) return Problem(first, dataProblem_);
    if (section_ == nullptr) {
      return Problem(first, sectionLine_ == 0
                                ? "a value before the first key line"
                                : "a value of the key on line " + std::to_string(sectionLine_) +
                                      ", which could not be read");
    }
    section_->values.insert_or_assign(std::move(name), std::move(*value));
  }

  // A quoted text at the start of *line, unescaped into *text; *line goes on after it.
  bool ReadQuoted(std::string_view* line, std::string* text) {
    // Starts at 1 because the caller has seen the opening quote. *line moves only on success, but
    // *text may hold a partial result after a failure.
    for (std::size_t i = 1; i < line->size(); ++i) {
      char c = (*line)[i];
      if (c == '"') {
        line->remove_prefix(i + 1);
        return true;
      }
      if (c != '\\') {
        text->push_back(c);
        continue;
      }
      // A backslash as the last character has nothing to escape and counts as a missing closing
      // quote.
      if (++i == line->size()) break;
      std::size_t escape = kEscapeLetters.find((*line)[i]);
      if (escape == std::string_view::npos) {
        quoteProblem_ = std::string("an unknown escape \\") + (*line)[i] +
                        " (a backslash in a text is written \\\\)";
        return false;
      }
      // The two tables run in parallel: for \n the letter is found at index 2, where kEscapedBytes
      // holds the line feed.
      text->push_back(kEscapedBytes[escape]);
    }
    quoteProblem_ = "a quoted text without its closing '\"'";
    return false;
  }

  // Returns the value, or nothing with the reason in dataProblem_. Only the hex forms can run over
  // several lines; they take their continuation lines here.
  std::optional<RegValue> ReadData(std::string_view data) {
    RegValue value;
    if (!data.empty() && data.front() == '"') {
      std::string text;
      if (!ReadQuoted(&data, &text)) return FailAndSkip(data, quoteProblem_);
      if (!TrimRight(data).empty()) return FailAndSkip(data, "text after the closing '\"'");
      value.type = REG_SZ;
      value.data.assign(text.begin(), text.end());
      // The text in the file lacks the closing zero byte that a stored string has, as in
      // SetString.
      value.data.push_back(0);
      return value;
    }
    if (StartsWithNoCase(data, "dword:")) {
      std::optional<std::uint32_t> number = HexNumber(TrimRight(data.substr(6)));
      if (!number) return FailAndSkip(data, "dword: takes 1 to 8 hex digits");
      value.type = REG_DWORD;
      // Low byte first, the layout SetDword stores: dword:0000001e becomes 1e 00 00 00.
      for (int shift = 0; shift < 32; shift += 8) {
        value.data.push_back(static_cast<std::uint8_t>(*number >> shift));
      }
      return value;
    }
    if (StartsWithNoCase(data, "hex:")) {
      value.type = REG_BINARY;
      data.remove_prefix(4);
    } else if (StartsWithNoCase(data, "hex(")) {
      // In "hex(7):52,50" the close is at 5, so the type is the one character from 4 and the data
      // starts at 7.
      std::size_t close = data.find("):");
      std::optional<std::uint32_t> type;
      if (close == std::string_view::npos || !(type = HexNumber(data.substr(4, close - 4)))) {
        return FailAndSkip(data, "hex(N): takes a type N of 1 to 8 hex digits");
      }
      value.type = *type;
      data.remove_prefix(close + 2);
    } else {
      return FailAndSkip(data, !data.empty() && data.front() == '-'
                                   ? "deleting a value (=-) is not supported"
                                   : "a value that is none of \"text\", dword:, hex: and hex(N):");
    }
    std::optional<std::string> hex = JoinContinuation(data);
    // Fail is enough from here on, because JoinContinuation has already taken the lines that
    // belong to the value.
    if (!hex) return Fail("a hex value ending in '\\' without its next line");
    std::optional<std::vector<std::uint8_t>> bytes = HexBytes(*hex);
    if (!bytes) return Fail("hex bytes are one or two hex digits each, separated by ','");
    value.data = std::move(*bytes);
    return value;
  }

  // The hex run that starts in `first` with the lines that continue it.
  std::optional<std::string> JoinContinuation(std::string_view first) {
    std::string joined;
    std::string_view part = TrimRight(first);
    while (!part.empty() && part.back() == '\\') {
      // Drops the backslash and joins without a separator: "01,\" followed by "  02" gives
      // "01,02".
      joined.append(part.substr(0, part.size() - 1));
      std::string_view next;
      if (!NextContinuationLine(&next)) return std::nullopt;
      part = TrimRight(TrimLeft(next));
    }
    joined.append(part);
    return joined;
  }

  // Passes over the lines that continue a value that could not be read.
  void SkipContinuation(std::string_view line) {
    // Follows the same rule as JoinContinuation but keeps nothing. Otherwise each leftover hex
    // line would be reported as a bad value line.
    std::string_view part = TrimRight(line);
    std::string_view next;
    while (!part.empty() && part.back() == '\\' && NextContinuationLine(&next)) {
      part = TrimRight(next);
    }
  }

  std::nullopt_t Fail(std::string reason) {
    dataProblem_ = std::move(reason);
    return std::nullopt;
  }

  // For a value that fails before its continuation lines were read.
  std::nullopt_t FailAndSkip(std::string_view rest, std::string reason) {
    SkipContinuation(rest);
    return Fail(std::move(reason));
  }

  std::string_view rest_;
  // Held by reference, not copied; the Reader in ReadRegeditText lives only for one expression,
  // within the caller's arguments.
  const RegeditSectionTarget& target_;
  std::vector<RegeditProblem>* problems_;
  std::size_t lineNumber_ = 0;
  // Null before the first key line and after one that could not be placed.
  RegistryNode* section_ = nullptr;
  std::size_t sectionLine_ = 0;  // of the last key line, 0 before the first
  // Set by ReadQuoted when it fails, for a name as well as for a text; dataProblem_ holds the
  // reason ReadData gave up.
  std::string quoteProblem_;
  std::string dataProblem_;
};

}  // namespace

bool IsRegeditText(std::string_view text) {
  // Cuts the mark from the local view only, so the caller's text still has it.
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  std::string_view first = text.substr(0, text.find('\n'));
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  return TrimRight(first) == kHeader;
}

bool ReadRegeditText(std::string_view text, const RegeditSectionTarget& target,
                     std::vector<RegeditProblem>* problems) {
  return Reader(text, target, problems).Run();
}

}  // namespace korvane::platform
