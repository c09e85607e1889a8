// REGEDIT4 text, the form of the registry files, of saved subtrees and of exports:
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\Software\Korvane\QVR]
//   @="default value"
//   "IP_ADDRESS"="192.168.0.1"
//   "Port"=dword:0000001e
//   "Blob"=hex:00,01,ff
//   "Depends"=hex(7):52,50,43,53,53,00,00
//
// Every key has a section of its own named by its full path, each followed by a blank line;
// parents come before their keys, keys and values in sorted order, so equal trees give equal
// text. Quoted names and texts escape \ " and the bytes CR, LF and NUL as \\ \" \r \n \0.
// A REG_SZ is written as "text" when it is UTF-8 and ends in its one zero byte; a 4-byte
// REG_DWORD as dword:; every other value as its bytes in hex (hex: for REG_BINARY, hex(N):
// with the type N in hex otherwise), at most 80 columns a line, continued with a backslash
// and two spaces as regedit does. The text holds the bytes the registry stores: UTF-8, the
// ANSI code page of this system.
//
// Reading takes CR LF line ends, a UTF-8 byte order mark, ';' comment lines, blank lines,
// spaces around '=', dword: with 1 to 8 digits and a section named twice. A line it cannot
// read is reported and skipped, and so are the values below a section it cannot place.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "registry_tree.h"

namespace korvane::platform {

// The escapes of quoted names and texts: a backslash and kEscapeLetters[i] stand for the
// byte kEscapedBytes[i].
inline constexpr std::string_view kEscapeLetters = "\\\"nr0";
inline constexpr std::string_view kEscapedBytes{"\\\"\n\r\0", 5};

struct RegeditProblem {
  std::size_t line;  // from 1
  std::string reason;
};

// Where a section's values go: the node for its path (root name first), or null with the
// reason in *why. The path is never empty and never deeper than kMaxKeyDepth below its root.
using RegeditSectionTarget =
    std::function<RegistryNode*(const std::vector<std::string>& path, std::string* why)>;

// True when the text's first line is "REGEDIT4".
bool IsRegeditText(std::string_view text);

// False when the text is not REGEDIT4 text. Else every section's values are stored into the
// node `target` gives for it (a value named twice: the later one holds), and every line that
// could not be read is added to *problems.
bool ReadRegeditText(std::string_view text, const RegeditSectionTarget& target,
                     std::vector<RegeditProblem>* problems);

// The whole text of `node` and everything below it; `path` is the node's full path
// ("HKEY_LOCAL_MACHINE\Software"). Key names hold no line break (IsStorableKeyPath).
std::string WriteRegeditText(const RegistryNode& node, std::string_view path);

// One value as its line in the text ("Port"=dword:0000001e); with `wrap`, long hex runs on
// over continuation lines joined by "\\\n  ".
std::string RegeditValueLine(std::string_view name, const RegValue& value, bool wrap);

}  // namespace korvane::platform
