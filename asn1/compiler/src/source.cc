/*
 * Builds the whole message when the error is constructed, so it stays readable after the
 * position's file name is gone.
 */
#include "source.h"

namespace korvane::asn1c {

std::string Describe(const SourcePos& pos) {
  std::string file = pos.file ? *pos.file : std::string("<input>");
  return file + ":" + std::to_string(pos.line) + ":" + std::to_string(pos.col);
}

CompileError::CompileError(const SourcePos& pos, const std::string& message)
    : std::runtime_error(Describe(pos) + ": " + message) {}

}  // namespace korvane::asn1c
