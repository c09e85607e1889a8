// The registry as REGEDIT4 text: root names, export, import, saved keys.
#include <array>

#include "korvane/platform/registry.h"
#include "registry_file.h"
#include "registry_store.h"

namespace korvane::platform {
namespace {

// RegImportText stores roots in this order. It also sizes its array by this list and indexes it by
// the enum's value, so the values of these roots must stay below the list's size.
constexpr std::array<RegRoot, 4> kRoots = {RegRoot::ClassesRoot, RegRoot::CurrentUser,
                                           RegRoot::LocalMachine, RegRoot::Users};

// The text of the key at `path`, its name spelled as stored; ERROR_FILE_NOT_FOUND when
// there is no such key.
LSTATUS KeyText(RegRoot root, const std::vector<std::string>& path, std::string* text) {
  // The callback runs while the store holds its mutex, so the text is built completely in there
  // and no pointer into the tree outlives the call. With kRefuse, a file with skipped lines gives
  // ERROR_BADDB instead of an incomplete copy.
  return ReadRegistry(
      root,
      [&](const RegistryNode& tree) {
        std::string name(RegRootName(root));
        const RegistryNode* node = &tree;
        for (const std::string& segment : path) {
          auto it = node->children.find(segment);
          if (it == node->children.end()) return ERROR_FILE_NOT_FOUND;
          // The map ignores ASCII case, so it->first may differ from the segment asked for: a
          // request for "software" can come out as "Software".
          name.append("\\").append(it->first);
          node = it->second.get();
        }
        *text = WriteRegeditText(*node, name);
        return ERROR_SUCCESS;
      },
      SkippedLines::kRefuse);
}

// How many levels of keys lie below `node`.
std::size_t DepthBelow(const RegistryNode& node) {
  // A node without children gives 0, and a chain a\b below the node gives 2.
  std::size_t depth = 0;
  for (const auto& [name, child] : node.children) depth = std::max(depth, 1 + DepthBelow(*child));
  return depth;
}

// Needs at least one problem, since it reads front(). Three problems give the first one's line and
// reason, then "(and 2 more unreadable lines)".
std::string ProblemText(const std::vector<RegeditProblem>& problems) {
  std::string text =
      "line " + std::to_string(problems.front().line) + ": " + problems.front().reason;
  if (problems.size() > 1) {
    text += " (and " + std::to_string(problems.size() - 1) + " more unreadable lines)";
  }
  return text;
}

}  // namespace

std::string_view RegRootName(RegRoot root) {
  switch (root) {
    case RegRoot::ClassesRoot:
      return "HKEY_CLASSES_ROOT";
    case RegRoot::CurrentUser:
      return "HKEY_CURRENT_USER";
    case RegRoot::LocalMachine:
      return "HKEY_LOCAL_MACHINE";
    case RegRoot::Users:
      return "HKEY_USERS";
  }
  // Reached when the value matches none of the cases, so that every path returns a name.
  return "HKEY_LOCAL_MACHINE";
}

bool RegRootFromName(std::string_view name, RegRoot* root) {
  for (RegRoot candidate : kRoots) {
    // Case is ignored, so "hkey_users" is accepted. When no name matches, *root is left untouched.
    if (SameKeyName(name, RegRootName(candidate))) {
      *root = candidate;
      return true;
    }
  }
  return false;
}

LSTATUS RegExportText(RegRoot root, std::string_view path, std::string* text) {
  // An empty path splits into no segments and so exports the whole root.
  return KeyText(root, SplitKeyPath(path), text);
}

LSTATUS RegImportText(std::string_view text, std::string* problem) {
  if (!IsRegeditText(text)) {
    *problem = "the first line is not REGEDIT4";
    return ERROR_INVALID_DATA;
  }
  // The text is first gathered into one tree per root, and the store is touched only after all of
  // it has been read without problems. An entry stays null when the text names no key of that
  // root.
  std::array<std::unique_ptr<RegistryNode>, kRoots.size()> trees;
  auto target = [&](const std::vector<std::string>& path, std::string* why) -> RegistryNode* {
    RegRoot root;
    if (!RegRootFromName(path.front(), &root)) {
      *why = "no root is named " + path.front();
      return nullptr;
    }
    auto& tree = trees[static_cast<std::size_t>(root)];
    if (!tree) tree = std::make_unique<RegistryNode>();
    bool created = false;
    // The first segment is the root's name, so only the rest is looked up. `created` is ignored
    // here; Merge decides later whether anything changed.
    return tree->FindOrCreate({path.begin() + 1, path.end()}, &created);
  };
  std::vector<RegeditProblem> problems;
  ReadRegeditText(text, target, &problems);
  if (!problems.empty()) {
    *problem = ProblemText(problems);
    return ERROR_INVALID_DATA;
  }
  // Each root is stored by its own WriteRegistry call, with its own file and lock. A failure ends
  // the loop with that root's name in *problem; roots stored before it keep their new content.
  for (RegRoot root : kRoots) {
    const auto& tree = trees[static_cast<std::size_t>(root)];
    if (!tree) continue;
    // Merge returns false when the stored tree already holds everything in the text, and
    // WriteRegistry then leaves the file alone.
    LSTATUS status = WriteRegistry(root, [&](RegistryNode& stored, bool* changed) {
      *changed = stored.Merge(*tree);
      return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS) {
      *problem = RegRootName(root);
      return status;
    }
  }
  return ERROR_SUCCESS;
}

std::string RegValueText(std::string_view name, const RegValue& value) {
  return RegeditValueLine(name, value, false);
}

LSTATUS RegKey::SaveToFile(const std::filesystem::path& file) const {
  if (!open_) return ERROR_INVALID_HANDLE;
  std::string text;
  LSTATUS status = KeyText(root_, path_, &text);
  // The handle was opened on a key, so a path that is no longer found means the key has gone
  // since.
  if (status == ERROR_FILE_NOT_FOUND) return ERROR_KEY_DELETED;
  if (status != ERROR_SUCCESS) return status;
  // The exclusive flag makes an existing file fail with ERROR_ALREADY_EXISTS instead of being
  // replaced.
  return WriteFileAtomically(file, text, true);
}

LSTATUS RegKey::RestoreFromFile(const std::filesystem::path& file) const {
  if (LSTATUS status = WritableCheck(); status != ERROR_SUCCESS) return status;
  std::string text;
  if (LSTATUS status = ReadWholeFile(file, &text); status != ERROR_SUCCESS) return status;
  RegistryFileContent saved = ReadSavedKeyFile(text);
  if (!saved.tree || !saved.problems.empty()) return ERROR_BADDB;
  // The saved tree's depth counts from the root it will hang under: a key at depth 510 with 3
  // saved levels would reach 513, above the limit of 512, and is refused before anything is
  // changed.
  if (path_.size() + DepthBelow(*saved.tree) > kMaxKeyDepth) return ERROR_INVALID_NAME;
  return WriteRegistry(root_, [&](RegistryNode& tree, bool* changed) {
    RegistryNode* node = tree.Find(path_);
    if (node == nullptr) return ERROR_KEY_DELETED;
    // This replaces and does not merge: values and subkeys absent from the file disappear, while
    // the key itself stays. Moving out of `saved` works because WriteRegistry calls the change at
    // most once.
    node->values = std::move(saved.tree->values);
    node->children = std::move(saved.tree->children);
    *changed = true;
    return ERROR_SUCCESS;
  });
}

}  // namespace korvane::platform
