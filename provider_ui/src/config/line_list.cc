#include "korvane/provider_ui/line_list.h"

#include <cstdio>
#include <limits>
#include <memory>

#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_ui/gen_funcs.h"
#include "korvane/provider_ui/settings.h"

namespace korvane::provider_ui {
namespace {

// The line buffer of the format: a read takes at most 299 characters.
constexpr std::size_t kLineBuffer = 300;
constexpr std::size_t kMaxCallNumber = 12;

// Pieces of the file as a 300-byte line read gives them: up to and including the next LF,
// at most 299 characters.
class Chunks {
 public:
  virtual ~Chunks() = default;
  // The next piece; false at the end of the file.
  virtual bool Next(std::string_view* chunk) = 0;
};

class TextChunks final : public Chunks {
 public:
  explicit TextChunks(std::string_view text) : text_(text) {}
  bool Next(std::string_view* chunk) override {
    if (text_.empty()) return false;
    std::size_t size = std::min(text_.size(), kLineBuffer - 1);
    const std::size_t lineEnd = text_.substr(0, size).find('\n');
    if (lineEnd != std::string_view::npos) size = lineEnd + 1;
    *chunk = text_.substr(0, size);
    text_.remove_prefix(size);
    return true;
  }

 private:
  std::string_view text_;
};

// Read in binary: a CR before the LF is one more character of the piece than text mode
// would give, but both end field 1 and the flags alike, so the lines taken are the same.
class FileChunks final : public Chunks {
 public:
  explicit FileChunks(std::FILE* file) : file_(file) {}
  bool Next(std::string_view* chunk) override {
    if (std::fgets(buffer_, sizeof buffer_, file_) == nullptr) return false;
    // fgets stops at the end of the line, the buffer or the file; a NUL read ends the text.
    *chunk = std::string_view(buffer_);
    return true;
  }

 private:
  std::FILE* file_;
  char buffer_[kLineBuffer];
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool EndsField(char c, char separator) {
  return c == '\r' || c == '\n' || c == '\0' || c == separator;
}

bool IsPrintable(char c) { return c >= 0x20 && c <= 0x7E; }

// atol of a 32-bit long: blanks, a sign, digits; nothing read is 0, beyond the range the
// nearest bound.
std::int32_t ReadFlags(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min(value * 10 + (text[i] - '0'), kLimit);
  }
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(std::min(value, kLimit - 1));
}

// One piece of the file. False with *failed set on a format error; false alone for a line
// without a call number (not counted).
bool ParseLine(std::string_view text, char separator, bool firstLine, ImportedLine* parsed,
               bool* failed) {
  text = text.substr(0, text.find('\0'));
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const std::size_t start = i;
  while (i < text.size() && !EndsField(text[i], separator)) ++i;
  const std::string_view callNumber = text.substr(start, i - start);
  // The first line must end its call number at a separator or a line end.
  if (firstLine && i == text.size()) return !(*failed = true);
  if (!CGenFuncs::IsDialString(callNumber) && callNumber != kNeutralLineNumber) {
    return !(*failed = true);
  }
  if (callNumber.empty()) return false;
  if (callNumber.size() > kMaxCallNumber) return !(*failed = true);

  const auto skipBlanksAndSeparators = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == separator)) ++i;
  };
  skipBlanksAndSeparators();
  const std::size_t nameStart = i;
  while (i < text.size() && !EndsField(text[i], separator)) ++i;
  const std::string_view name = text.substr(nameStart, i - nameStart);
  skipBlanksAndSeparators();
  const std::size_t flagsStart = i;
  while (i < text.size() && IsPrintable(text[i])) ++i;

  parsed->callNumber = callNumber;
  parsed->name = name;
  parsed->flags = static_cast<std::uint32_t>(ReadFlags(text.substr(flagsStart, i - flagsStart)));
  return true;
}

int Parse(Chunks& chunks, char separator, int* line, std::vector<ImportedLine>* taken) {
  *line = 0;
  int counter = 0;
  bool firstLine = true;
  std::string_view chunk;
  while (counter < kMaxImportedLines && chunks.Next(&chunk)) {
    ImportedLine parsed;
    bool failed = false;
    const bool counted = ParseLine(chunk, separator, firstLine, &parsed, &failed);
    if (failed) {
      *line = counter + 1;
      return -2;
    }
    firstLine = false;
    if (!counted) continue;
    if (taken != nullptr && parsed.callNumber != kNeutralLineNumber) {
      taken->push_back(std::move(parsed));
    }
    ++counter;
  }
  return counter;
}

}  // namespace

int ParseLineList(std::string_view content, char separator, int* line,
                  std::vector<ImportedLine>* taken) {
  TextChunks chunks(content);
  return Parse(chunks, separator, line, taken);
}

int ImportLineList(provider::CXeltReg& store, const std::string& path, char separator, int* line) {
  *line = 0;
  const File file(std::fopen(path.c_str(), "rb"));
  if (file == nullptr) return -1;
  FileChunks chunks(file.get());
  std::vector<ImportedLine> taken;
  const int result = Parse(chunks, separator, line, &taken);
  if (result < 0 || std::ferror(file.get()) != 0) return result < 0 ? result : -1;
  for (const ImportedLine& imported : taken) {
    store.SetStation(-1, imported.callNumber, imported.name, imported.flags);
  }
  return result;
}

int ExportLineList(const provider::CXeltReg& store, const std::string& path, char separator,
                   const LineRows& rows) {
  File file(std::fopen(path.c_str(), "wb"));
  if (file == nullptr) return -1;
  const int examined = std::max(0, std::min(store.m_nNumStations + 1, rows.RowCount()));
  std::string text;
  for (int row = 0; row < examined; ++row) {
    const std::string callNumber = rows.CallNumber(row);
    if (callNumber == kNeutralLineNumber) continue;
    text += callNumber;
    text += separator;
    text += rows.Name(row);
    text += separator;
    text += std::to_string(static_cast<std::int32_t>(rows.Flags(row)));
    text += "\r\n";
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  // A full disk shows at the write or the close: the export did not happen.
  if (std::fclose(file.release()) != 0 || !written) return -1;
  return examined;
}

int exportLines(const CSettings& settings, const std::string& path, char separator,
                const LineRows& rows) {
  return ExportLineList(settings.Store(), path, separator, rows);
}

int importLines(CSettings& settings, const std::string& path, char separator, int* line) {
  return ImportLineList(settings.Store(), path, separator, line);
}

}  // namespace korvane::provider_ui
