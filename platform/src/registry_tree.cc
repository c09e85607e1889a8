/*
 * Converts a registry tree to a line-based text and back, and provides the lookups and copying
 * that go with the tree. SerializeTree writes a header line, then for each key a bracketed path
 * followed by lines of the form name=type:hex, parents before children. ParseTree reads that form
 * again and attaches each value line to the most recently named key, so a bracketed line must come
 * before any value. Names are percent-escaped on the way out and decoded only after a line has
 * been split, which keeps the format's separators out of them. One malformed line makes the whole
 * parse return null.
 */
#include "registry_tree.h"

#include <cctype>

namespace korvane::platform {
namespace {

constexpr std::string_view kHeader = "KORVANE-REGISTRY 1";
constexpr char kHex[] = "0123456789ABCDEF";

bool NeedsEscape(unsigned char c) {
  // Covers spaces, control characters including line breaks, bytes above '~', and the characters
  // the format gives a meaning. A colon needs no escape, because ParseValueLine looks for it only
  // after the equals sign.
  return c < '!' || c > '~' || c == '%' || c == '=' || c == '[' || c == ']' || c == '\\';
}

void AppendEscaped(std::string_view text, std::string* out) {
  // Iterating as unsigned char keeps c >> 4 within 0 to 15 for high bytes, as the index into kHex
  // requires. "a b" becomes a%20b.
  for (unsigned char c : text) {
    if (NeedsEscape(c)) {
      out->push_back('%');
      out->push_back(kHex[c >> 4]);
      out->push_back(kHex[c & 15]);
    } else {
      out->push_back(static_cast<char>(c));
    }
  }
}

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
    // Both digits must exist: "%4" has size 2, so 0 + 2 >= 2 rejects it, while "%41" passes and
    // gives "A".
    if (i + 2 >= text.size()) return std::nullopt;
    int high = HexDigit(text[i + 1]);
    int low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high << 4 | low));
    i += 2;
  }
  return out;
}

void SerializeNode(const RegistryNode& node, const std::string& path, std::string* out) {
  // The path arrives already escaped. The top node has an empty path and is written as "[]".
  out->append("[").append(path).append("]\n");
  for (const auto& [name, value] : node.values) {
    AppendEscaped(name, out);
    // The type is decimal and the data is bare hex digits: type 1 with bytes 41 00 gives
    // name=1:4100.
    out->append("=").append(std::to_string(value.type)).append(":");
    for (std::uint8_t byte : value.data) {
      out->push_back(kHex[byte >> 4]);
      out->push_back(kHex[byte & 15]);
    }
    out->push_back('\n');
  }
  for (const auto& [name, child] : node.children) {
    std::string child_path = path;
    // Keys directly below the top get no leading backslash. Each name is escaped before it joins
    // the path, so a backslash inside a name becomes %5C and cannot be taken for a separator.
    if (!child_path.empty()) child_path.push_back('\\');
    AppendEscaped(name, &child_path);
    SerializeNode(*child, child_path, out);
  }
}

bool ParseValueLine(std::string_view line, RegistryNode* node) {
  size_t equals = line.find('=');
  // The search starts at the equals sign because a name may contain a colon: in a:b=4:01 the colon
  // found is the one at index 5.
  size_t colon = line.find(':', equals == std::string_view::npos ? 0 : equals);
  if (equals == std::string_view::npos || colon == std::string_view::npos) return false;
  auto name = Unescape(line.substr(0, equals));
  std::string_view type_text = line.substr(equals + 1, colon - equals - 1);
  std::string_view hex = line.substr(colon + 1);
  // Ten digits are enough for 4294967295, the largest 32-bit type, and cannot overflow the 64-bit
  // sum below; the exact limit is checked after the loop. Empty hex is accepted and gives a value
  // without data.
  if (!name || type_text.empty() || type_text.size() > 10 || hex.size() % 2 != 0) return false;
  RegValue value;
  std::uint64_t type = 0;
  for (char c : type_text) {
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
  // emplace does not overwrite, so a second value whose name compares equal within the same key
  // makes the line fail.
  return node->values.emplace(std::move(*name), std::move(value)).second;
}

}  // namespace

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // std::tolower is undefined for negative arguments other than EOF, hence the cast to unsigned
    // char.
    int x = std::tolower(static_cast<unsigned char>(a[i]));
    int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

std::unique_ptr<RegistryNode> RegistryNode::Clone() const {
  auto copy = std::make_unique<RegistryNode>();
  copy->values = values;
  // Children are owned through unique_ptr, so the copy is built recursively and shares no node
  // with the source.
  for (const auto& [name, child] : children) copy->children.emplace(name, child->Clone());
  return copy;
}

RegistryNode* RegistryNode::Find(const std::vector<std::string>& path) {
  RegistryNode* node = this;
  for (const std::string& segment : path) {
    auto it = node->children.find(segment);
    if (it == node->children.end()) return nullptr;
    node = it->second.get();
  }
  return node;
}

RegistryNode* RegistryNode::FindOrCreate(const std::vector<std::string>& path, bool* created) {
  RegistryNode* node = this;
  for (const std::string& segment : path) {
    // A missing name first appears as a null child and is filled straight away. *created is never
    // reset to false here, so callers start it at false.
    auto& child = node->children[segment];
    if (!child) {
      child = std::make_unique<RegistryNode>();
      *created = true;
    }
    node = child.get();
  }
  return node;
}

std::string SerializeTree(const RegistryNode& root) {
  std::string out(kHeader);
  out.push_back('\n');
  SerializeNode(root, "", &out);
  return out;
}

std::unique_ptr<RegistryNode> ParseTree(std::string_view text) {
  auto root = std::make_unique<RegistryNode>();
  RegistryNode* current = nullptr;
  bool header_seen = false;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is still handled; the remaining text becomes empty and the
    // loop ends after it.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!header_seen) {
      // The first line must match the header exactly, so even a trailing carriage return makes the
      // parse fail.
      if (line != kHeader) return nullptr;
      header_seen = true;
      continue;
    }
    if (line.empty()) continue;
    if (line.front() == '[') {
      // This also catches a line of just "[", so the size is at least 2 when 2 is subtracted
      // below.
      if (line.back() != ']') return nullptr;
      std::vector<std::string> path;
      // Splitting comes before decoding, so an escaped backslash, %5C, stays part of its segment.
      for (const std::string& segment : SplitKeyPath(line.substr(1, line.size() - 2))) {
        auto name = Unescape(segment);
        if (!name || name->empty()) return nullptr;
        path.push_back(std::move(*name));
      }
      bool created = false;
      // "[]" yields an empty path and selects the top node. A key named twice continues with the
      // same node.
      current = root->FindOrCreate(path, &created);
    } else if (current == nullptr || !ParseValueLine(line, current)) {
      return nullptr;
    }
  }
  // Text without any line never meets the header and therefore gives null, not an empty tree.
  return header_seen ? std::move(root) : nullptr;
}

std::vector<std::string> SplitKeyPath(std::string_view path) {
  std::vector<std::string> segments;
  while (!path.empty()) {
    size_t cut = path.find('\\');
    std::string_view segment = path.substr(0, cut);
    if (!segment.empty()) segments.emplace_back(segment);
    if (cut == std::string_view::npos) break;
    path.remove_prefix(cut + 1);
  }
  return segments;
}

}  // namespace korvane::platform
