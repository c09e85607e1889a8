// The line list file: one line device per text line, "<call number><sep><name><sep><flags>"
// ending in CR LF, flags 2 for an ACD line, else 0. The separator is the user's choice
// (CDlgSep). The Linedevices page writes its rows with exportLines and reads a file into
// the settings' bound store with importLines; ExportLineList and ImportLineList do the
// work on any store.
//
// Reading a line (a 300-byte line buffer: a line of 299 characters or more is read as
// several): leading blanks skipped; field 1 up to CR, LF, NUL or the separator, which must
// be a dial string (digits, '*', '#') of at most 12 characters or "---"; then blanks and
// separators skipped, field 2 (the name) up to CR, LF, NUL or the separator; blanks and
// separators skipped again, field 3 the printable characters that follow, read as atol
// does. A line with an empty field 1 is skipped and not counted; "---" is counted and adds
// nothing. At most 5,001 lines are taken, the rest of the file is not read. When the first
// line of the file ends its field 1 at neither a separator nor a line end, the file is no
// line list.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::provider {
class CXeltReg;
}

namespace korvane::provider_ui {

class CSettings;

// The rows of the Linedevices page's grid, as the export reads them.
class LineRows {
 public:
  virtual ~LineRows() = default;
  virtual int RowCount() const = 0;
  // Call number and name of a row ("---" for the neutral line).
  virtual std::string CallNumber(int row) const = 0;
  virtual std::string Name(int row) const = 0;
  // The flags the file holds for the row: 2 when its ACD box is ticked, else 0.
  virtual std::uint32_t Flags(int row) const = 0;
};

// The call number of the neutral line's row, never written and skipped on import.
inline constexpr std::string_view kNeutralLineNumber = "---";
// At most this many lines are taken from one file.
inline constexpr int kMaxImportedLines = 5001;

// Writes the rows from the first up to the store's highest line index (and never past the
// last row), except the neutral line's, into the file (created or emptied). The number of
// rows examined; -1 when the file could not be opened or written.
int ExportLineList(const provider::CXeltReg& store, const std::string& path, char separator,
                   const LineRows& rows);

// Reads the whole file and, when it passed, appends its lines to the store (SetStation with
// index -1, the flags as read). The number of lines taken; -1 when the file cannot be
// opened; -2 on a format error, with *line the offending line's number (blank lines not
// counted). After -1 or -2 the store is as it was.
int ImportLineList(provider::CXeltReg& store, const std::string& path, char separator, int* line);

// The settings object's line list operations, on its bound store.
int exportLines(const CSettings& settings, const std::string& path, char separator,
                const LineRows& rows);
int importLines(CSettings& settings, const std::string& path, char separator, int* line);

// What ImportLineList makes of the file's bytes, without a store: the result and line as
// above, the lines taken into *taken when given. For the import and its fuzz target.
struct ImportedLine {
  std::string callNumber;
  std::string name;
  std::uint32_t flags = 0;
};
int ParseLineList(std::string_view content, char separator, int* line,
                  std::vector<ImportedLine>* taken);

}  // namespace korvane::provider_ui
