/*
 * Runs the compiler through a shell pipe and turns listing text into maps keyed by module. Two
 * parsers share the layout but differ in strictness: the one for expected files trims lines and
 * drops comments, while the one for compiler output files every line it can't place under
 * kStrayOutput. The lookup by code builds on the strict one.
 */
#include "korvane/codec_testing/failure_listing.h"

#include <cstdio>

namespace korvane::testing {

namespace {

std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  std::size_t e = s.find_last_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// The argument as one shell word.
std::string Quoted(const std::string& argument) {
  // A quote inside the argument closes the word, adds an escaped quote and reopens it: it's
  // becomes 'it'\''s'.
  std::string out = "'";
  for (char c : argument) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

CompilerRun RunFailureListing(const std::string& compiler,
                              const std::vector<std::string>& arguments, bool mergeErrors) {
  std::string command = Quoted(compiler) + " --list-failures";
  for (const std::string& a : arguments) {
    command += ' ';
    command += Quoted(a);
  }
  if (mergeErrors) command += " 2>&1";
  CompilerRun run;
  FILE* pipe = popen(command.c_str(), "r");
  // The status is still -1 here, so a pipe that can't be opened never passes for success.
  if (!pipe) return run;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
    run.output.append(chunk, n);
  }
  run.status = pclose(pipe);
  return run;
}

SiteLines ParseSiteLines(std::istream& in) {
  SiteLines listing;
  std::string module;
  for (std::string line; std::getline(in, line);) {
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    if (line.rfind("module ", 0) == 0) {
      module = line.substr(7);
      // Creates the entry even when no site follows, so an empty module still takes part in
      // comparisons.
      listing[module];
    } else {
      listing[module].push_back(line);
    }
  }
  return listing;
}

SiteLines ParseCompilerListing(const std::string& output) {
  SiteLines out;
  std::istringstream in(output);
  std::string module;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.rfind("module ", 0) == 0) {
      module = line.substr(7);
      out[module];
    } else if (line.rfind("  ", 0) == 0) {
      // An empty line has no two-blank indent, so it counts as stray too.
      out[module].push_back(line.substr(2));
    } else {
      out[kStrayOutput].push_back(line);
    }
  }
  return out;
}

SitesByCode ParseSitesByCode(const std::string& output) {
  SitesByCode out;
  for (const auto& [module, lines] : ParseCompilerListing(output)) {
    std::map<int, std::string>& sites = out[module];
    for (const std::string& line : lines) {
      if (module == kStrayOutput) {
        sites[0] = line;
        continue;
      }
      std::size_t blank = line.find(' ');
      // "-100 Foo" gives key -100 and site "Foo"; std::stoi throws when the line starts with no
      // number.
      sites[std::stoi(line.substr(0, blank))] = line.substr(blank + 1);
    }
  }
  return out;
}

}  // namespace korvane::testing
