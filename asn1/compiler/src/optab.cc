#include "optab.h"

#include <set>
#include <sstream>

namespace korvane::asn1c {
namespace {

std::string StemOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.substr(0, name.find('.'));
}

bool IsName(const std::string& w) {
  if (w.empty() || !std::isalpha(static_cast<unsigned char>(w[0]))) return false;
  for (char c : w) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  }
  return true;
}

}  // namespace

OpTable ParseOpTable(const std::string& path, const std::string& text) {
  OpTable table;
  table.name = StemOf(path);
  table.path = path;
  std::set<int32_t> values;
  std::set<std::string> names;
  std::istringstream lines(text);
  int lineNo = 0;
  for (std::string line; std::getline(lines, line);) {
    ++lineNo;
    SourcePos pos{&table.path, lineNo, 1};
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.empty()) continue;
    if (w.size() != 4) throw CompileError(pos, "a row needs: value name argument result");
    OpRow row;
    row.pos = pos;
    size_t used = 0;
    long value = 0;
    try {
      value = std::stol(w[0], &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used != w[0].size()) throw CompileError(pos, "'" + w[0] + "' is no operation value");
    if (value < 1 || value > 4095) throw CompileError(pos, "operation values lie in 1..4095");
    row.value = static_cast<int32_t>(value);
    row.name = w[1];
    for (size_t i = 1; i < 4; ++i) {
      if (w[i] != "-" && !IsName(w[i])) throw CompileError(pos, "'" + w[i] + "' is no name");
    }
    if (row.name == "-") throw CompileError(pos, "an operation needs a name");
    row.argument = w[2] == "-" ? "" : w[2];
    row.result = w[3] == "-" ? "" : w[3];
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
