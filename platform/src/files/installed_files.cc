// Where the system's own file names are installed on this machine.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <system_error>

#include "korvane/platform/file_version.h"
#include "korvane/platform/install_layout.h"

namespace korvane::platform {
namespace {

// Folds only A to Z, whatever the locale; other bytes, such as those of UTF-8 letters, stay as
// they are.
std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The names the file may have here, most exact first, in lower case.
std::array<std::string, 5> CandidateNames(std::string_view name) {
  const std::string lower = AsciiLower(name);
  const auto dot = lower.rfind('.');
  // A leading dot does not start an extension, so ".dll" is its own stem. "User32.DLL" gives stem
  // "user32" and the candidates "user32.dll", "user32", "korvane-user32", "libuser32.so" and
  // "libkorvane-user32.so".
  const std::string stem = dot == std::string::npos || dot == 0 ? lower : lower.substr(0, dot);
  return {lower, stem, "korvane-" + stem, "lib" + stem + ".so", "libkorvane-" + stem + ".so"};
}

bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// The entry of the directory that matches the earliest candidate; among names that differ
// only in letter case the first in byte order wins, whatever the directory's own order.
std::filesystem::path FindIn(const std::filesystem::path& dir,
                             const std::array<std::string, 5>& candidates) {
  // The rank is the candidate's index, lower being better; candidates.size() stands for no match
  // so far.
  std::size_t bestRank = candidates.size();
  std::string bestName;
  std::error_code error;
  // A directory that cannot be opened sets `error` and gives an empty loop, so the search goes on
  // with the next one.
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    const std::string fileName = entry.path().filename().string();
    const std::string lower = AsciiLower(fileName);
    const std::size_t rank = static_cast<std::size_t>(
        std::find(candidates.begin(), candidates.end(), lower) - candidates.begin());
    if (rank > bestRank || rank == candidates.size()) continue;
    if (rank == bestRank && fileName >= bestName) continue;
    std::error_code statusError;
    // Checked before the best match is updated, so a folder with a fitting name cannot displace a
    // real file.
    if (!std::filesystem::is_regular_file(entry.path(), statusError)) continue;
    bestRank = rank;
    bestName = fileName;
  }
  return bestName.empty() ? std::filesystem::path() : dir / bestName;
}

}  // namespace

// The variable replaces the installed layout even when it is empty, which leaves no directories to
// search.
std::vector<std::filesystem::path> InstallDirectories() {
  const char* setting = std::getenv("KORVANE_INSTALL_DIRS");
  if (setting == nullptr) {
    const InstallLayout layout = InstalledLayout();
    if (layout.libraries.empty()) return {};
    return {layout.programs, layout.libraries, layout.plugins};
  }
  const std::string_view dirs = setting;
  std::vector<std::filesystem::path> result;
  std::size_t start = 0;
  while (start <= dirs.size()) {
    // Without a further colon, min turns npos into the end of the text. "/a::/b" gives "/a" and
    // "/b": the empty piece between the colons is skipped.
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    if (end > start) result.emplace_back(dirs.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

std::filesystem::path FindInstalledFile(std::string_view name) {
  if (!IsPlainName(name)) return {};
  const auto candidates = CandidateNames(name);
  // Directory order outweighs candidate order: a "lib" match in the first directory beats an exact
  // name in the second.
  for (const auto& dir : InstallDirectories()) {
    if (auto found = FindIn(dir, candidates); !found.empty()) return found;
  }
  return {};
}

// An empty result means either that no file was found or that the file has no readable stamp.
std::string GetInstalledFileVersion(std::string_view name) {
  const std::filesystem::path file = FindInstalledFile(name);
  return file.empty() ? std::string() : ReadFileVersionStamp(file);
}

}  // namespace korvane::platform
