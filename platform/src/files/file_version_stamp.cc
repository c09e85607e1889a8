// Reads the notes of this system (the file version, the applet mark) out of an ELF file with
// bounded reads: the file is never mapped or loaded, and every size and offset in it is checked
// before it is used.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "korvane/platform/file_version.h"
#include "korvane/platform/file_version_note.h"

namespace korvane::platform {
namespace {

constexpr std::uint32_t kPtNote = 4;
constexpr std::uint32_t kShtNote = 7;
// Note areas larger than this are someone else's data: the stamp is a few dozen bytes.
constexpr std::uint64_t kMaxNoteArea = 64 * 1024;
constexpr int kMaxNoteAreas = 64;
constexpr std::uint32_t kMaxHeaders = 4096;

class FileReader {
 public:
  explicit FileReader(const std::filesystem::path& file)
      : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {
    struct stat info {};
    if (fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
      size_ = static_cast<std::uint64_t>(info.st_size);
    }
  }
  ~FileReader() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // The bytes [offset, offset + length) of the file, or nothing when they are not all in it.
  std::optional<std::vector<std::uint8_t>> Read(std::uint64_t offset, std::uint64_t length) const {
    if (offset > size_ || length > size_ - offset) return std::nullopt;
    std::vector<std::uint8_t> bytes(length);
    std::uint64_t done = 0;
    while (done < length) {
      const ssize_t got =
          ::pread(fd_, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
      if (got <= 0) return std::nullopt;
      done += static_cast<std::uint64_t>(got);
    }
    return bytes;
  }

 private:
  int fd_;
  std::uint64_t size_ = 0;
};

// Fixed-size fields of an ELF structure in the file's byte order.
struct Fields {
  const std::vector<std::uint8_t>& bytes;
  bool bigEndian;

  std::uint64_t Get(std::size_t offset, std::size_t width) const {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      const std::uint8_t byte = bytes[offset + (bigEndian ? i : width - 1 - i)];
      value = value << 8 | byte;
    }
    return value;
  }
  std::uint32_t U16(std::size_t offset) const { return static_cast<std::uint32_t>(Get(offset, 2)); }
  std::uint32_t U32(std::size_t offset) const { return static_cast<std::uint32_t>(Get(offset, 4)); }
  std::uint64_t Word(std::size_t offset, bool wide) const { return Get(offset, wide ? 8 : 4); }
};

// Where one kind of header table lies, and where its entries keep type, offset, size and
// alignment.
struct HeaderTable {
  std::uint64_t offset;
  std::uint32_t count;
  std::uint32_t entrySize;
  std::uint32_t noteType;
  std::size_t typeAt, offsetAt, sizeAt, alignAt;
};

struct Layout {
  bool wide = false;
  bool bigEndian = false;
  HeaderTable programs{};
  HeaderTable sections{};
};

std::optional<Layout> ReadLayout(const FileReader& file) {
  const auto header = file.Read(0, 52);
  if (!header || std::memcmp(header->data(),
                             "\x7f"
                             "ELF",
                             4) != 0)
    return std::nullopt;
  const std::uint8_t elfClass = (*header)[4];
  const std::uint8_t data = (*header)[5];
  if ((elfClass != 1 && elfClass != 2) || (data != 1 && data != 2)) return std::nullopt;
  Layout layout;
  layout.wide = elfClass == 2;
  layout.bigEndian = data == 2;
  const auto full = layout.wide ? file.Read(0, 64) : header;
  if (!full) return std::nullopt;
  const Fields f{*full, layout.bigEndian};
  if (layout.wide) {
    layout.programs = {f.Word(32, true), f.U16(56), f.U16(54), kPtNote, 0, 8, 32, 48};
    layout.sections = {f.Word(40, true), f.U16(60), f.U16(58), kShtNote, 4, 24, 32, 48};
  } else {
    layout.programs = {f.Word(28, false), f.U16(44), f.U16(42), kPtNote, 0, 4, 16, 28};
    layout.sections = {f.Word(32, false), f.U16(48), f.U16(46), kShtNote, 4, 16, 20, 32};
  }
  return layout;
}

std::uint64_t AlignUp(std::uint64_t value, std::uint64_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

// The text of the first note of this system of that type in the area, if any.
std::optional<std::string> FindNoteIn(const std::vector<std::uint8_t>& area, bool bigEndian,
                                      std::uint64_t alignment, std::uint32_t noteType) {
  const Fields f{area, bigEndian};
  constexpr char kOwner[] = KORVANE_FILE_VERSION_NOTE_OWNER;
  std::uint64_t at = 0;
  while (area.size() >= 12 && at <= area.size() - 12) {
    const std::uint64_t nameSize = f.U32(at);
    const std::uint64_t descSize = f.U32(at + 4);
    const std::uint32_t type = f.U32(at + 8);
    const std::uint64_t nameAt = at + 12;
    const std::uint64_t descAt = nameAt + AlignUp(nameSize, alignment);
    if (descAt > area.size() || descSize > area.size() - descAt) return std::nullopt;
    const char* name = reinterpret_cast<const char*>(area.data() + nameAt);
    const char* desc = reinterpret_cast<const char*>(area.data() + descAt);
    if (type == noteType && nameSize == sizeof kOwner &&
        std::memcmp(name, kOwner, sizeof kOwner) == 0) {
      const void* end = std::memchr(desc, '\0', descSize);
      if (end == nullptr) return std::nullopt;
      std::string text(desc, static_cast<const char*>(end));
      if (text.size() > KORVANE_FILE_VERSION_MAX_TEXT) return std::nullopt;
      for (const char c : text) {
        if (c < 0x20 || c > 0x7e) return std::nullopt;
      }
      return text;
    }
    at = descAt + AlignUp(descSize, alignment);
  }
  return std::nullopt;
}

// Walks the note areas that one header table lists.
std::optional<std::string> FindNoteVia(const FileReader& file, const Layout& layout,
                                       const HeaderTable& table, std::uint32_t noteType,
                                       int& areasLeft) {
  const std::size_t needed =
      std::max({table.typeAt + 4, table.offsetAt + (layout.wide ? 8 : 4),
                table.sizeAt + (layout.wide ? 8 : 4), table.alignAt + (layout.wide ? 8 : 4)});
  if (table.offset == 0 || table.count == 0 || table.count > kMaxHeaders ||
      table.entrySize < needed) {
    return std::nullopt;
  }
  const auto entries = file.Read(table.offset, std::uint64_t{table.count} * table.entrySize);
  if (!entries) return std::nullopt;
  const Fields f{*entries, layout.bigEndian};
  for (std::uint32_t i = 0; i < table.count && areasLeft > 0; ++i) {
    const std::size_t entry = std::size_t{i} * table.entrySize;
    if (f.U32(entry + table.typeAt) != table.noteType) continue;
    const std::uint64_t size = f.Word(entry + table.sizeAt, layout.wide);
    if (size == 0 || size > kMaxNoteArea) continue;
    --areasLeft;
    const auto area = file.Read(f.Word(entry + table.offsetAt, layout.wide), size);
    if (!area) continue;
    const std::uint64_t alignment = f.Word(entry + table.alignAt, layout.wide) == 8 ? 8 : 4;
    if (auto text = FindNoteIn(*area, layout.bigEndian, alignment, noteType)) return text;
  }
  return std::nullopt;
}

// The text of the file's note of that type.
std::optional<std::string> ReadNote(const std::filesystem::path& file, std::uint32_t noteType) {
  const FileReader reader(file);
  const auto layout = ReadLayout(reader);
  if (!layout) return std::nullopt;
  int areasLeft = kMaxNoteAreas;
  // The segments are what a stripped file keeps; the sections serve files without them.
  for (const HeaderTable* table : {&layout->programs, &layout->sections}) {
    if (auto text = FindNoteVia(reader, *layout, *table, noteType, areasLeft)) return text;
  }
  return std::nullopt;
}

}  // namespace

std::string ReadFileVersionStamp(const std::filesystem::path& file) {
  return ReadNote(file, KORVANE_FILE_VERSION_NOTE_TYPE).value_or("");
}

bool HasAppletNote(const std::filesystem::path& file) {
  return ReadNote(file, KORVANE_APPLET_NOTE_TYPE) == KORVANE_APPLET_NOTE_TEXT;
}

}  // namespace korvane::platform
