// What the registry's files hold, read and written: a root's whole tree (its store file)
// or one saved key with everything below it (SaveToFile), as REGEDIT4 text
// (registry_regedit.h). Files of the older form (registry_old_form.h) are read too and
// are written anew as REGEDIT4 text.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "registry_regedit.h"
#include "registry_tree.h"

namespace korvane::platform {

struct RegistryFileContent {
  std::unique_ptr<RegistryNode> tree;    // null when the text is no registry file
  std::vector<RegeditProblem> problems;  // the lines that were skipped
};

// A root's file: every section lies below the root's name.
RegistryFileContent ReadRootFile(std::string_view text, RegRoot root);
std::string WriteRootFile(const RegistryNode& tree, RegRoot root);

// A saved key: the first section names it, every other one lies below it. The tree read
// is that key's, whatever its name.
RegistryFileContent ReadSavedKeyFile(std::string_view text);

}  // namespace korvane::platform
