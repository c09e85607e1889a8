// The line list import on arbitrary bytes with each separator: the first byte picks the
// separator, the rest is the file. Whatever it holds, the result is the number of lines
// taken (at most 5,001, each a dial string of at most 12 characters) or -2 with a line
// number from 1 up to one past the lines taken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "korvane/provider_ui/gen_funcs.h"
#include "korvane/provider_ui/line_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using korvane::provider_ui::CGenFuncs;
  using korvane::provider_ui::ImportedLine;
  static constexpr char kSeparators[] = {' ', '\t', ';', '|', '$', '%'};
  if (size == 0) return 0;
  const char separator = kSeparators[data[0] % sizeof kSeparators];
  const std::string_view content(reinterpret_cast<const char*>(data + 1), size - 1);
  int line = -7;
  std::vector<ImportedLine> taken;
  const int result = korvane::provider_ui::ParseLineList(content, separator, &line, &taken);
  if (result == -2) {
    if (line < 1 || line > korvane::provider_ui::kMaxImportedLines) std::abort();
    return 0;
  }
  if (result < 0 || result > korvane::provider_ui::kMaxImportedLines || line != 0) std::abort();
  if (taken.size() > static_cast<std::size_t>(result)) std::abort();
  for (const ImportedLine& imported : taken) {
    if (imported.callNumber.empty() || imported.callNumber.size() > 12) std::abort();
    if (!CGenFuncs::IsDialString(imported.callNumber)) std::abort();
    if (imported.callNumber.find(separator) != std::string::npos) std::abort();
    if (imported.name.find_first_of("\r\n") != std::string::npos) std::abort();
  }
  return 0;
}
