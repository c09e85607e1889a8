// Parses one module text file (the X.680 subset of docs/asn1-modules.md) into modules.
#pragma once

#include "ir.h"

namespace korvane::asn1c {

// Reads file.lines joined as text and fills file.modules; throws CompileError.
void ParseFile(SourceFile& file, const std::string& text);

}  // namespace korvane::asn1c
