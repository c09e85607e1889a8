// The node list to and from a node file; the file's format is node_file.h's.
#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "korvane/dispatcher_config/node_file.h"
#include "korvane/dispatcher_config/qvr_config.h"

namespace korvane::configdb {
namespace {

// A stream may fail without setting errno, so EIO stands in for 0. Callers clear errno before
// opening, or a value left by an earlier call would be reported.
[[noreturn]] void ThrowFileError(const std::filesystem::path& file, const char* what) {
  const int error = errno != 0 ? errno : EIO;
  throw std::system_error(error, std::generic_category(), std::string(what) + " " + file.string());
}

}  // namespace

void CQVRConfig::ExportNodes(const std::filesystem::path& file) const {
  // The bytes are built before the file is opened, since opening truncates it: an exception here
  // leaves an existing file as it was.
  const std::vector<std::uint8_t> bytes = WriteNodeFile(m_mapNodes);
  errno = 0;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) ThrowFileError(file, "cannot create");
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the check after it also catches a write that fails only now.
  out.close();
  if (!out) ThrowFileError(file, "cannot write");
}

void CQVRConfig::ImportNodes(const std::filesystem::path& file, NodeMap& nodes) const {
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) ThrowFileError(file, "cannot open");
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  if (in.bad()) ThrowFileError(file, "cannot read");
  // The whole file is parsed before the caller's map is touched. The merge then replaces equal
  // keys and keeps the rest: keys 1 and 2 with a file holding 2 and 3 give 1, 2 and 3, with 2 from
  // the file.
  NodeMap read = ReadNodeFile(bytes);
  for (auto& [key, node] : read) nodes.insert_or_assign(key, std::move(node));
}

}  // namespace korvane::configdb
