/*
 * Reads the text of an operation table into rows, one line at a time. Each line loses its `#`
 * comment, is split at whitespace and must then give four words, or none, in which case it is
 * skipped. The value and names are checked before the row is stored, and the first error ends the
 * parse with an exception. Class names are only checked for spelling here; ResolveTables binds
 * them later.
 */
#include "optab.h"

#include <optional>
#include <set>
#include <sstream>

#include "text.h"

namespace korvane::asn1c {
namespace {

constexpr uint64_t kMaxValue = 4095;

// The operation value of a row's first word: a decimal number, optionally signed.
int32_t ValueOf(const std::string& word, const SourcePos& pos) {
  bool hasSign = word[0] == '-' || word[0] == '+';
  std::string digits = word.substr(hasSign ? 1 : 0);
  if (!IsDigits(digits)) {
    throw CompileError(pos, "'" + word + "' is no operation value");
  }
  std::optional<uint64_t> value = DecimalValue(digits);  // none: beyond 64 bits
  // The digits are tested first, so -7, 0 and 4096 get the range message while 7x is called no
  // value. +7 is accepted as 7.
  if (word[0] == '-' || !value || *value < 1 || *value > kMaxValue) {
    throw CompileError(pos, "operation values lie in 1.." + std::to_string(kMaxValue));
  }
  return static_cast<int32_t>(*value);
}

bool IsName(const std::string& w) {
  // The cast matters: passing a negative char to isalpha is undefined.
  if (w.empty() || !std::isalpha(static_cast<unsigned char>(w[0]))) return false;
  for (char c : w) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  }
  return true;
}

}  // namespace

OpTable ParseOpTable(const std::string& path, const std::string& text) {
  OpTable table;
  table.name = FileStem(path);
  table.path = path;
  std::set<int32_t> values;
  std::set<std::string> names;
  std::istringstream lines(text);
  int lineNo = 0;
  for (std::string line; std::getline(lines, line);) {
    ++lineNo;
    SourcePos pos{&table.path, lineNo, 1};
    // Without a `#`, find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.empty()) continue;
    if (w.size() != 4) throw CompileError(pos, "a row needs: value name argument result");
    OpRow row;
    row.line = lineNo;
    row.value = ValueOf(w[0], pos);
    row.name = w[1];
    for (size_t i = 1; i < 4; ++i) {
      // A "-" passes for all three words here; the next check refuses it for the operation name.
      if (w[i] != "-" && !IsName(w[i])) throw CompileError(pos, "'" + w[i] + "' is no name");
    }
    if (row.name == "-") throw CompileError(pos, "an operation needs a name");
    row.argument = w[2] == "-" ? "" : w[2];
    row.result = w[3] == "-" ? "" : w[3];
    // Compares numbers, not spellings, so 7 and +7 clash.
    if (!values.insert(row.value).second) {
      throw CompileError(pos, "operation value " + w[0] + " is given twice");
    }
    if (!names.insert(row.name).second) {
      throw CompileError(pos, "operation name '" + row.name + "' is given twice");
    }
    if (row.value > table.maxValue) table.maxValue = row.value;
    table.rows.push_back(std::move(row));
  }
  return table;
}

}  // namespace korvane::asn1c
