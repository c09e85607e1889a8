// Names for the cases of a table of parameterized tests. A case's name ends its test's name in
// GoogleTest and in CTest, so it says what the case checks and stays the same from run to run
// and from build to build: letters, digits and '_' only, never a printed value or an address.
//
// Thread rules: names are made while GoogleTest registers the tests, on the main thread.
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace korvane::testing {

// The text as a case name: letters, digits and '_' stay, every run of other characters becomes
// one '_', and none leads or ends the name ("short dword" -> "short_dword").
std::string CaseName(std::string_view text);

// A number as a case name: "4096", "minus_1".
template <std::integral Number>
std::string CaseName(Number number) {
  std::string digits = std::to_string(number);
  return digits.front() == '-' ? "minus_" + digits.substr(1) : digits;
}

// The name of the case at `index` of the table being named: `name`, or `name` and the index
// where an earlier case of the table already has that name (GoogleTest refuses a table with
// two cases of one name), or the index alone where `name` is empty.
std::string UniqueCaseName(std::string name, std::size_t index);

// The name generator of a table: each case is named by what `namer` (a function of the case,
// or a member of it) gives, made a unique case name.
template <typename Namer>
auto CaseNames(Namer namer) {
  return [namer](const auto& info) {
    return UniqueCaseName(CaseName(std::invoke(namer, info.param)), info.index);
  };
}

// The name generator of a table whose cases carry their own `name`.
inline auto CaseNames() {
  return CaseNames([](const auto& c) { return std::string_view(c.name); });
}

}  // namespace korvane::testing
