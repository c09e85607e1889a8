// Reads arbitrary bytes as a registry root's REGEDIT4 file, as the store does with a file a
// person edited: it must never crash, and whatever tree it reads must write as text that
// reads back without a fault and writes again to the same text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "registry/registry_regedit.h"

namespace {

using korvane::platform::RegeditProblem;
using korvane::platform::RegistryNode;

constexpr std::string_view kRoot = "HKEY_LOCAL_MACHINE";

std::unique_ptr<RegistryNode> Read(std::string_view text, std::vector<RegeditProblem>* problems) {
  auto tree = std::make_unique<RegistryNode>();
  auto target = [&](const std::vector<std::string>& path, std::string* why) -> RegistryNode* {
    if (!korvane::platform::SameKeyName(path.front(), kRoot)) {
      *why = "another root";
      return nullptr;
    }
    bool created = false;
    return tree->FindOrCreate({path.begin() + 1, path.end()}, &created);
  };
  if (!korvane::platform::ReadRegeditText(text, target, problems)) return nullptr;
  return tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<RegeditProblem> problems;
  auto tree = Read({reinterpret_cast<const char*>(data), size}, &problems);
  if (!tree) return 0;
  std::string written = korvane::platform::WriteRegeditText(*tree, kRoot);
  problems.clear();
  auto again = Read(written, &problems);
  if (!again || !problems.empty()) __builtin_trap();
  if (korvane::platform::WriteRegeditText(*again, kRoot) != written) __builtin_trap();
  return 0;
}
