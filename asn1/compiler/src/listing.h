// The failure listing: every decode failure site of every module, with its code.
#pragma once

#include <string>

#include "model.h"

namespace korvane::asn1c {

// One block per module of the files to generate:
//   module CSTA-error-definition
//     -100 UniversalFailure operation: Unexpected Tag
std::string ListFailures(const Model& model);

}  // namespace korvane::asn1c
