// The module compiler's failure listing (`korvane_asn1c --list-failures`) for the tests that
// hold a library's decode failure codes against it: running the compiler, and parsing its
// listing (or an expected listing file in the same words). expect_listing.h compares them.
//
// Listing text: "module M" starts a module; each further line is one site, "  <code> <site>".
// In expected files '#' starts a comment.
//
// Thread rules: none; each call runs its own compiler process.
#pragma once

#include <cstddef>
#include <istream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace korvane::testing {

// The arguments of a generated listing_command.h (kListingArguments) as a list.
template <std::size_t N>
std::vector<std::string> ArgumentList(const char* const (&arguments)[N]) {
  return std::vector<std::string>(arguments, arguments + N);
}

struct CompilerRun {
  int status = -1;     // the exit status as pclose gives it; 0 when the compiler succeeded
  std::string output;  // its standard output, and its errors when merged
};

// Runs `compiler --list-failures arguments...`.
CompilerRun RunFailureListing(const std::string& compiler,
                              const std::vector<std::string>& arguments, bool mergeErrors = false);

// module -> its site lines (trimmed, in listing order).
using SiteLines = std::map<std::string, std::vector<std::string>>;
SiteLines ParseSiteLines(std::istream& in);
inline SiteLines ParseSiteLines(const std::string& text) {
  std::istringstream in(text);
  return ParseSiteLines(in);
}

// The compiler's output: module -> its lines "<code> <site>", in listing order. A line that
// is neither a module nor a site is kept under the module "<compiler output>", so that a
// comparison shows it.
inline constexpr const char* kStrayOutput = "<compiler output>";
SiteLines ParseCompilerListing(const std::string& output);

// The same by code: module -> code -> site; stray lines under kStrayOutput, code 0.
using SitesByCode = std::map<std::string, std::map<int, std::string>>;
SitesByCode ParseSitesByCode(const std::string& output);

}  // namespace korvane::testing
