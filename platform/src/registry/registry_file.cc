/*
 * Turns the text of a registry file into a tree and back, choosing the reader by the text's first
 * line. REGEDIT4 sections carry full paths, so ReadBelow cuts a base path off each one and builds
 * the tree relative to it. A root file brings its base along, while a saved key file takes it from
 * its first section. Writing always gives REGEDIT4 text.
 */
#include "registry_file.h"

#include "registry_old_form.h"

namespace korvane::platform {
namespace {

// True when `path` is `base` or lies below it.
bool IsBelow(const std::vector<std::string>& path, const std::vector<std::string>& base) {
  if (path.size() < base.size()) return false;
  for (std::size_t i = 0; i < base.size(); ++i) {
    if (!SameKeyName(path[i], base[i])) return false;
  }
  return true;
}

std::string JoinedPath(const std::vector<std::string>& path) {
  std::string joined;
  for (const std::string& segment : path) {
    if (!joined.empty()) joined.push_back('\\');
    joined.append(segment);
  }
  return joined;
}

// Reads REGEDIT4 text whose sections all lie below `*base`; an empty *base becomes the
// first section's path.
RegistryFileContent ReadBelow(std::string_view text, std::vector<std::string>* base) {
  RegistryFileContent content;
  auto tree = std::make_unique<RegistryNode>();
  auto target = [&](const std::vector<std::string>& path, std::string* why) -> RegistryNode* {
    // `path` is never empty, so this happens at most once, at the first section that reaches the
    // target.
    if (base->empty()) *base = path;
    if (!IsBelow(path, *base)) {
      *why = "a key not below " + JoinedPath(*base);
      return nullptr;
    }
    // With the base HKEY_LOCAL_MACHINE, the path HKEY_LOCAL_MACHINE\Software\Korvane leaves
    // Software\Korvane.
    std::vector<std::string> below(path.begin() + static_cast<std::ptrdiff_t>(base->size()),
                                   path.end());
    bool created = false;
    return tree->FindOrCreate(below, &created);
  };
  // Skipped lines do not cost the tree: it is kept with the problems beside it, and is null only
  // when the text is not REGEDIT4.
  if (ReadRegeditText(text, target, &content.problems)) content.tree = std::move(tree);
  return content;
}

// A fault gives a null tree with no entry in `problems`, as this form is refused whole.
RegistryFileContent ReadOldForm(std::string_view text) {
  RegistryFileContent content;
  content.tree = ReadOldFormRegistryText(text);
  return content;
}

}  // namespace

RegistryFileContent ReadRootFile(std::string_view text, RegRoot root) {
  if (IsOldFormRegistryText(text)) return ReadOldForm(text);
  std::vector<std::string> base{std::string(RegRootName(root))};
  return ReadBelow(text, &base);
}

std::string WriteRootFile(const RegistryNode& tree, RegRoot root) {
  return WriteRegeditText(tree, RegRootName(root));
}

RegistryFileContent ReadSavedKeyFile(std::string_view text) {
  if (IsOldFormRegistryText(text)) return ReadOldForm(text);
  std::vector<std::string> base;
  RegistryFileContent content = ReadBelow(text, &base);
  // `base` is still empty when no section was placed. This reports it only if no other problem
  // already explains the empty tree.
  if (content.tree && base.empty() && content.problems.empty()) {
    content.problems.push_back({1, "no key line"});
  }
  return content;
}

}  // namespace korvane::platform
