// Operation tables (`*.optab`): one row per operation value, naming the operation and the
// classes of its argument and result. An open-type member annotated `--@ table <name>
// <column>` is dispatched over the table named after the file's stem.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "source.h"

namespace korvane::asn1c {

struct ClassInfo;

struct OpRow {
  int32_t value = 0;
  std::string name;
  std::string argument;  // "" for "-"
  std::string result;    // "" for "-"
  int line = 0;          // in the table file (a position would point into a moved table)
  // resolved: the class of each column (null for a runtime class or "-")
  std::string argumentCpp;
  std::string resultCpp;
  const ClassInfo* argumentClass = nullptr;
  const ClassInfo* resultClass = nullptr;
};

struct OpTable {
  std::string name;  // the file stem: operations.optab gives "operations"
  std::string path;
  std::vector<OpRow> rows;
  int32_t maxValue = 0;
};

// Parses the text of one table file; throws CompileError on a malformed row, a value
// below 1 or above 4095, or a value or name given twice.
OpTable ParseOpTable(const std::string& path, const std::string& text);

}  // namespace korvane::asn1c
