// Small text helpers that the reader of module text and the emitters share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace korvane::asn1c {

// s without leading and trailing blanks (space, tab, carriage return).
std::string Trim(const std::string& s);
// The last component of a path: "dir/csta-rose.asn" gives "csta-rose.asn".
std::string FileName(const std::string& path);
// The file name up to its first dot: "dir/csta-rose.asn" gives "csta-rose".
std::string FileStem(const std::string& path);
// True when s is one or more decimal digits.
bool IsDigits(const std::string& s);
// The value of a string of decimal digits; nullopt when it holds anything else or does not
// fit 64 bits.
std::optional<uint64_t> DecimalValue(const std::string& digits);

}  // namespace korvane::asn1c
