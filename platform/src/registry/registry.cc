/*
 * Implements registry keys as handles built from a root, a list of path segments and an access
 * mode. Reads and writes run a callback through ReadRegistry or WriteRegistry, and the callback
 * finds its node again by path, so a handle whose key was deleted meanwhile gets an error status
 * instead of a stale node. Callbacks that write report a modification through *changed, and their
 * status becomes the result of the call. The typed getters and setters convert between raw bytes
 * and C++ values on top of QueryValue and SetValue.
 */
#include "korvane/platform/registry.h"

#include <cstring>

#include "registry_store.h"

namespace korvane::platform {
namespace {

// Appends the segments of `more` to a copy of `base`. When `more` splits into no segments the
// result has the size of `base`, which DeleteSubKey and DeleteTree test for.
std::vector<std::string> Joined(const std::vector<std::string>& base, std::string_view more) {
  std::vector<std::string> path = base;
  for (std::string& segment : SplitKeyPath(more)) path.push_back(std::move(segment));
  return path;
}

// Gives back only a status and no node, because a handle keeps the path and looks its node up
// again on use.
LSTATUS OpenExisting(RegRoot root, const std::vector<std::string>& path) {
  return ReadRegistry(root, [&](const RegistryNode& tree) {
    return tree.Find(path) != nullptr ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

LSTATUS CreatePath(RegRoot root, const std::vector<std::string>& path) {
  return WriteRegistry(root, [&](RegistryNode& tree, bool* changed) {
    tree.FindOrCreate(path, changed);
    return ERROR_SUCCESS;
  });
}

}  // namespace

// Stops at the first zero byte, or takes the whole data when there is none: the bytes of "ab\0cd"
// give "ab", and unterminated data is not read past its end.
std::string RegValue::AsString() const {
  const char* begin = reinterpret_cast<const char*>(data.data());
  const void* zero = std::memchr(begin, 0, data.size());
  size_t length =
      zero == nullptr ? data.size() : static_cast<size_t>(static_cast<const char*>(zero) - begin);
  return std::string(begin, length);
}

LSTATUS RegKey::Create(RegRoot root, std::string_view path, RegKey* key) {
  std::vector<std::string> segments = SplitKeyPath(path);
  // Refused before the tree is touched. On this or a later failure *key stays as it was.
  if (!IsStorableKeyPath(segments)) return ERROR_INVALID_NAME;
  if (LSTATUS status = CreatePath(root, segments); status != ERROR_SUCCESS) return status;
  *key = RegKey(root, std::move(segments), RegAccess::Write);
  return ERROR_SUCCESS;
}

// Creates nothing, so the path needs no IsStorableKeyPath check. `access` is only recorded here;
// WritableCheck applies it when the handle is used to write.
LSTATUS RegKey::Open(RegRoot root, std::string_view path, RegAccess access, RegKey* key) {
  std::vector<std::string> segments = SplitKeyPath(path);
  if (LSTATUS status = OpenExisting(root, segments); status != ERROR_SUCCESS) return status;
  *key = RegKey(root, std::move(segments), access);
  return ERROR_SUCCESS;
}

LSTATUS RegKey::CreateSubKey(std::string_view path, RegKey* key) const {
  if (LSTATUS status = WritableCheck(); status != ERROR_SUCCESS) return status;
  std::vector<std::string> segments = Joined(path_, path);
  if (!IsStorableKeyPath(segments)) return ERROR_INVALID_NAME;
  LSTATUS status = WriteRegistry(root_, [&](RegistryNode& tree, bool* changed) {
    // `segments` begins with path_, so without this test FindOrCreate would bring a deleted parent
    // key back along with the new one.
    if (tree.Find(path_) == nullptr) return ERROR_KEY_DELETED;
    tree.FindOrCreate(segments, changed);
    return ERROR_SUCCESS;
  });
  // The callback uses `segments` by reference, so they may be moved away only once WriteRegistry
  // has returned.
  if (status == ERROR_SUCCESS) *key = RegKey(root_, std::move(segments), RegAccess::Write);
  return status;
}

// An open handle is enough, whatever its access. If this handle's own key is gone, the lookup of
// the longer path fails too and gives ERROR_FILE_NOT_FOUND, not ERROR_KEY_DELETED.
LSTATUS RegKey::OpenSubKey(std::string_view path, RegAccess access, RegKey* key) const {
  if (!open_) return ERROR_INVALID_HANDLE;
  std::vector<std::string> segments = Joined(path_, path);
  if (LSTATUS status = OpenExisting(root_, segments); status != ERROR_SUCCESS) return status;
  *key = RegKey(root_, std::move(segments), access);
  return ERROR_SUCCESS;
}

// A handle that is not open is reported first, so ERROR_ACCESS_DENIED always means an open handle
// without write access.
LSTATUS RegKey::WritableCheck() const {
  if (!open_) return ERROR_INVALID_HANDLE;
  if (access_ != RegAccess::Write) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

// Tells a vanished key (ERROR_KEY_DELETED) from a missing value (ERROR_FILE_NOT_FOUND). *value is
// assigned only on success.
LSTATUS RegKey::QueryValue(std::string_view name, RegValue* value) const {
  if (!open_) return ERROR_INVALID_HANDLE;
  return ReadRegistry(root_, [&](const RegistryNode& tree) {
    const RegistryNode* node = tree.Find(path_);
    if (node == nullptr) return ERROR_KEY_DELETED;
    auto it = node->values.find(name);
    if (it == node->values.end()) return ERROR_FILE_NOT_FOUND;
    *value = it->second;
    return ERROR_SUCCESS;
  });
}

// Accepts a value of any type that holds at most four bytes. The caller must initialise *value,
// because its old bytes fill the places that shorter data leaves.
LSTATUS RegKey::QueryDword(std::string_view name, std::uint32_t* value) const {
  RegValue stored;
  if (LSTATUS status = QueryValue(name, &stored); status != ERROR_SUCCESS) return status;
  if (stored.data.size() > 4) return ERROR_MORE_DATA;
  std::uint8_t bytes[4];
  std::memcpy(bytes, value, 4);
  // Overlays the stored bytes on the caller's. With *value 0 and the stored bytes 34 12, the
  // result on a little-endian machine is 0x1234.
  std::memcpy(bytes, stored.data.data(), stored.data.size());
  std::memcpy(value, bytes, 4);
  return ERROR_SUCCESS;
}

// Text of type REG_EXPAND_SZ is returned as stored, without expanding anything in it.
LSTATUS RegKey::QueryString(std::string_view name, std::string* text) const {
  RegValue stored;
  if (LSTATUS status = QueryValue(name, &stored); status != ERROR_SUCCESS) return status;
  if (stored.type != REG_SZ && stored.type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
  *text = stored.AsString();
  return ERROR_SUCCESS;
}

LSTATUS RegKey::QueryMultiString(std::string_view name, std::vector<std::string>* texts) const {
  RegValue stored;
  if (LSTATUS status = QueryValue(name, &stored); status != ERROR_SUCCESS) return status;
  if (stored.type != REG_MULTI_SZ) return ERROR_INVALID_DATA;
  // Cleared only after the type check, so a failed call leaves the caller's list alone.
  texts->clear();
  std::string current;
  for (std::uint8_t byte : stored.data) {
    if (byte != 0) {
      current.push_back(static_cast<char>(byte));
    } else if (current.empty()) {
      break;  // the empty string ends the list
    } else {
      texts->push_back(std::move(current));
      // A moved-from string has an unspecified value, so it must be cleared before the next text
      // is collected.
      current.clear();
    }
  }
  // Keeps a last text that lacks its zero byte: 61 00 62 gives "a" and "b", just as 61 00 62 00 00
  // does.
  if (!current.empty()) texts->push_back(std::move(current));
  return ERROR_SUCCESS;
}

LSTATUS RegKey::SetValue(std::string_view name, RegType type,
                         std::span<const std::uint8_t> data) const {
  if (LSTATUS status = WritableCheck(); status != ERROR_SUCCESS) return status;
  RegValue value{type, std::vector<std::uint8_t>(data.begin(), data.end())};
  return WriteRegistry(root_, [&](RegistryNode& tree, bool* changed) {
    RegistryNode* node = tree.Find(path_);
    if (node == nullptr) return ERROR_KEY_DELETED;
    auto it = node->values.find(name);
    // Storing an equal value succeeds without setting *changed, since the tree stays the same.
    if (it != node->values.end() && it->second == value) return ERROR_SUCCESS;
    if (it != node->values.end()) {
      it->second = value;
    } else {
      node->values.emplace(std::string(name), value);
    }
    *changed = true;
    return ERROR_SUCCESS;
  });
}

// Adds the one closing zero byte itself, so "abc" is stored as four bytes. A zero inside `text` is
// stored too, but AsString would stop there.
LSTATUS RegKey::SetString(std::string_view name, std::string_view text, RegType type) const {
  std::vector<std::uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  return SetValue(name, type, data);
}

LSTATUS RegKey::SetDword(std::string_view name, std::uint32_t value) const {
  // Low byte first, whatever the machine's byte order: 30 becomes 1e 00 00 00.
  std::uint8_t data[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                          static_cast<std::uint8_t>(value >> 16),
                          static_cast<std::uint8_t>(value >> 24)};
  return SetValue(name, REG_DWORD, data);
}

LSTATUS RegKey::SetMultiString(std::string_view name, const std::vector<std::string>& texts) const {
  std::vector<std::uint8_t> data;
  for (const std::string& text : texts) {
    // An empty text would look like the end of the list to QueryMultiString and hide the texts
    // after it.
    if (text.empty()) return ERROR_INVALID_PARAMETER;
    data.insert(data.end(), text.begin(), text.end());
    data.push_back(0);
  }
  // Closes the list: "a" and "b" become 61 00 62 00 00. An empty list is a single 00, which reads
  // back as empty.
  data.push_back(0);
  return SetValue(name, REG_MULTI_SZ, data);
}

LSTATUS RegKey::DeleteValue(std::string_view name) const {
  if (LSTATUS status = WritableCheck(); status != ERROR_SUCCESS) return status;
  return WriteRegistry(root_, [&](RegistryNode& tree, bool* changed) {
    RegistryNode* node = tree.Find(path_);
    if (node == nullptr) return ERROR_KEY_DELETED;
    auto it = node->values.find(name);
    if (it == node->values.end()) return ERROR_FILE_NOT_FOUND;
    node->values.erase(it);
    *changed = true;
    return ERROR_SUCCESS;
  });
}

namespace {

// Removes the key through its parent, because the parent's `children` map holds the entry. Erasing
// that entry takes everything below the key with it.
LSTATUS DeleteBelow(RegRoot root, const std::vector<std::string>& path, bool with_subkeys) {
  if (path.empty()) return ERROR_ACCESS_DENIED;  // a root cannot be deleted
  return WriteRegistry(root, [&](RegistryNode& tree, bool* changed) {
    std::vector<std::string> parent_path(path.begin(), path.end() - 1);
    RegistryNode* parent = tree.Find(parent_path);
    if (parent == nullptr) return ERROR_FILE_NOT_FOUND;
    auto it = parent->children.find(path.back());
    if (it == parent->children.end()) return ERROR_FILE_NOT_FOUND;
    // Without `with_subkeys` a key that still has children is refused; its values do not stand in
    // the way.
    if (!with_subkeys && !it->second->children.empty()) return ERROR_ACCESS_DENIED;
    parent->children.erase(it);
    *changed = true;
    return ERROR_SUCCESS;
  });
}

}  // namespace

LSTATUS RegKey::DeleteSubKey(std::string_view path) const {
  if (LSTATUS status = WritableCheck(); status != ERROR_SUCCESS) return status;
  std::vector<std::string> segments = Joined(path_, path);
  // No added segment means the path names this key itself, and only keys below it may be deleted
  // here.
  if (segments.size() == path_.size()) return ERROR_INVALID_PARAMETER;
  return DeleteBelow(root_, segments, false);
}

LSTATUS RegKey::DeleteTree(std::string_view path) const {
  if (LSTATUS status = WritableCheck(); status != ERROR_SUCCESS) return status;
  std::vector<std::string> segments = Joined(path_, path);
  if (segments.size() == path_.size()) return ERROR_INVALID_PARAMETER;
  return DeleteBelow(root_, segments, true);
}

// Works from a root without a handle; an empty path ends in the ERROR_ACCESS_DENIED of
// DeleteBelow.
LSTATUS RegDeleteTree(RegRoot root, std::string_view path) {
  return DeleteBelow(root, SplitKeyPath(path), true);
}

// Lists direct children only, and clears *names only once the key has been found.
LSTATUS RegKey::SubKeyNames(std::vector<std::string>* names) const {
  if (!open_) return ERROR_INVALID_HANDLE;
  return ReadRegistry(root_, [&](const RegistryNode& tree) {
    const RegistryNode* node = tree.Find(path_);
    if (node == nullptr) return ERROR_KEY_DELETED;
    names->clear();
    for (const auto& [name, child] : node->children) names->push_back(name);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegKey::ValueNames(std::vector<std::string>* names) const {
  if (!open_) return ERROR_INVALID_HANDLE;
  return ReadRegistry(root_, [&](const RegistryNode& tree) {
    const RegistryNode* node = tree.Find(path_);
    if (node == nullptr) return ERROR_KEY_DELETED;
    names->clear();
    for (const auto& [name, value] : node->values) names->push_back(name);
    return ERROR_SUCCESS;
  });
}

// Builds the name list anew on each call, so an index holds only while the keys stay the same.
// With a, b and c, deleting a after index 0 makes index 1 give c and skips b; collect SubKeyNames
// first when deleting.
LSTATUS RegKey::EnumKey(std::uint32_t index, std::string* name) const {
  std::vector<std::string> names;
  if (LSTATUS status = SubKeyNames(&names); status != ERROR_SUCCESS) return status;
  if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
  *name = names[index];
  return ERROR_SUCCESS;
}

}  // namespace korvane::platform
