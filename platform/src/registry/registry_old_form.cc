/*
 * Reads the older registry text line by line into a new tree. A key line selects the current node
 * and the value lines after it fill that node, so a value before the first key line is a fault.
 * The helpers report a fault as null or false, and ReadOldFormRegistryText then drops the whole
 * tree.
 */
#include "registry_old_form.h"

#include <optional>
#include <string>

namespace korvane::platform {
namespace {

constexpr std::string_view kHeader = "KORVANE-REGISTRY 1";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must lie inside the text: "%41" gives "A", while "%4" is a fault.
    if (i + 2 >= text.size()) return std::nullopt;
    int high = HexDigit(text[i + 1]);
    int low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high << 4 | low));
    i += 2;
  }
  return out;
}

bool ReadValueLine(std::string_view line, RegistryNode* node) {
  size_t equals = line.find('=');
  // Searched from the '=' on, because a name may hold an unescaped ':' of its own.
  size_t colon = line.find(':', equals == std::string_view::npos ? 0 : equals);
  if (equals == std::string_view::npos || colon == std::string_view::npos) return false;
  auto name = Unescape(line.substr(0, equals));
  std::string_view typeText = line.substr(equals + 1, colon - equals - 1);
  std::string_view hex = line.substr(colon + 1);
  // Ten digits are enough for any 32-bit type and cannot overflow the 64-bit `type` before its
  // range check. An odd count of hex digits would leave half a byte.
  if (!name || typeText.empty() || typeText.size() > 10 || hex.size() % 2 != 0) return false;
  RegValue value;
  std::uint64_t type = 0;
  for (char c : typeText) {
    if (c < '0' || c > '9') return false;
    type = type * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (type > 0xFFFFFFFFu) return false;
  value.type = static_cast<RegType>(type);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = HexDigit(hex[i]);
    int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    value.data.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  // emplace does not replace an entry, so a name given twice returns false and refuses the file.
  return node->values.emplace(std::move(*name), std::move(value)).second;
}

// The key a "[path]" line names, or null.
RegistryNode* ReadKeyLine(std::string_view line, RegistryNode* root) {
  // A lone "[" fails here too, so the substr below always has both brackets to cut off. "[]"
  // leaves an empty path, which stands for the root.
  if (line.back() != ']') return nullptr;
  std::vector<std::string> path;
  for (const std::string& segment : SplitKeyPath(line.substr(1, line.size() - 2))) {
    auto name = Unescape(segment);
    if (!name || name->empty()) return nullptr;
    path.push_back(std::move(*name));
  }
  // A name the REGEDIT4 text cannot hold would be lost on the next write.
  if (!IsStorableKeyPath(path)) return nullptr;
  bool created = false;
  return root->FindOrCreate(path, &created);
}

}  // namespace

bool IsOldFormRegistryText(std::string_view text) {
  return text.substr(0, text.find('\n')) == kHeader;
}

std::unique_ptr<RegistryNode> ReadOldFormRegistryText(std::string_view text) {
  if (!IsOldFormRegistryText(text)) return nullptr;
  // Drops the header with its line feed; min covers a file that ends right after the header, which
  // gives an empty tree.
  text.remove_prefix(std::min(text.size(), kHeader.size() + 1));
  auto root = std::make_unique<RegistryNode>();
  RegistryNode* current = nullptr;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty()) continue;
    if (line.front() == '[') {
      current = ReadKeyLine(line, root.get());
      if (current == nullptr) return nullptr;
    } else if (current == nullptr || !ReadValueLine(line, current)) {
      return nullptr;
    }
  }
  return root;
}

}  // namespace korvane::platform
