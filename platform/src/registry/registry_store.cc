#include "registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>

#include "korvane/platform/locations.h"
#include "korvane/platform/trace.h"
#include "registry_file.h"

namespace korvane::platform {
namespace {

std::atomic<bool> crash_before_rename{false};
std::atomic<int> failing_writes{0};  // an errno value, or 0

// A file descriptor closed on scope exit.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

// A root's tree as last parsed, with the file text it came from. A file's
// identity (inode, size, time stamp) cannot tell a newer version apart: another
// process may replace it within one tick of the file-system clock by a file of
// the same size on the inode the old version freed. The text can.
struct CachedTree {
  std::string text;
  std::unique_ptr<RegistryNode> tree;
  bool damaged = false;  // lines of the text were skipped: the file must not be rewritten
};

// One lock for the cache and for the writers of this process; the file lock
// orders the writers of different processes.
std::mutex store_mutex;
std::map<std::filesystem::path, CachedTree> cache;

bool WriteAll(int fd, const std::string& text) {
  if (int error = failing_writes.load(); error != 0) {
    errno = error;
    return false;
  }
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

LSTATUS ReadFd(int fd, std::string* text) {
  text->clear();
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ErrorFromErrno(errno);
    if (n == 0) return ERROR_SUCCESS;
    text->append(chunk, static_cast<size_t>(n));
  }
}

// Tells the person who must mend the file which lines were skipped, once per version of
// the text (a process parses each version once).
void TraceSkippedLines(const std::filesystem::path& file,
                       const std::vector<RegeditProblem>& problems) {
  constexpr std::size_t kShown = 20;
  OutputDebugString("registry: " + file.string() + ": skipped the lines it cannot read (" +
                    std::to_string(problems.size()) +
                    "); the file is not written until they are mended\n");
  for (std::size_t i = 0; i < problems.size() && i < kShown; ++i) {
    OutputDebugString("registry: " + file.string() + ":" + std::to_string(problems[i].line) + ": " +
                      problems[i].reason + "\n");
  }
  if (problems.size() > kShown) {
    OutputDebugString("registry: " + file.string() + ": and " +
                      std::to_string(problems.size() - kShown) + " more\n");
  }
}

// Under store_mutex: the root's tree as its file holds it now. The file is read
// on every call; it is parsed again only when its text differs from the cached one.
LSTATUS LoadLocked(RegRoot root, const std::filesystem::path& file, const CachedTree** loaded) {
  Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.ok()) {
    if (errno != ENOENT) return ErrorFromErrno(errno);
    auto& entry = cache[file];
    entry.text.clear();
    entry.tree = std::make_unique<RegistryNode>();
    entry.damaged = false;
    *loaded = &entry;
    return ERROR_SUCCESS;
  }
  std::string text;
  if (LSTATUS status = ReadFd(fd.get(), &text); status != ERROR_SUCCESS) return status;
  auto& entry = cache[file];
  if (entry.tree && entry.text == text) {
    *loaded = &entry;
    return ERROR_SUCCESS;
  }
  RegistryFileContent content = ReadRootFile(text, root);
  if (!content.tree) {
    cache.erase(file);
    return ERROR_BADDB;
  }
  if (!content.problems.empty()) TraceSkippedLines(file, content.problems);
  entry.text = std::move(text);
  entry.tree = std::move(content.tree);
  entry.damaged = !content.problems.empty();
  *loaded = &entry;
  return ERROR_SUCCESS;
}

LSTATUS EnsureDirectory(const std::filesystem::path& dir) {
  if (std::error_code error = CreateDirectories(dir)) return ErrorFromErrno(error.value());
  return ERROR_SUCCESS;
}

// The store holds passwords: group and others lose their access to its directory. The
// owner's own bits stay, so a store the owner made read-only stays read-only.
void KeepDirectoryPrivate(const std::filesystem::path& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
    ::chmod(dir.c_str(), st.st_mode & 0700);
  }
}

}  // namespace

LSTATUS ErrorFromErrno(int error) {
  switch (error) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case EFBIG:  // the process's file size limit
      return ERROR_FILE_TOO_LARGE;
    case EISDIR:  // a folder where a root's file belongs
      return ERROR_DIRECTORY_NOT_SUPPORTED;
    default:
      return ERROR_WRITE_FAULT;
  }
}

std::filesystem::path RegistryFileOf(RegRoot root) {
  return RootDirectory() / "registry" / (std::string(RegRootName(root)) + ".reg");
}

void CrashBeforeRegistryRenameForTest() { crash_before_rename = true; }

void FailRegistryWritesForTest(int error) { failing_writes = error; }

LSTATUS WriteFileAtomically(const std::filesystem::path& file, const std::string& text,
                            bool exclusive) {
  if (exclusive && ::access(file.c_str(), F_OK) == 0) return ERROR_ALREADY_EXISTS;
  std::filesystem::path temporary = file;
  temporary += ".tmp";
  Fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.ok()) return ErrorFromErrno(errno);
  if (::fchmod(fd.get(), 0600) != 0 || !WriteAll(fd.get(), text) || ::fsync(fd.get()) != 0) {
    LSTATUS status = errno == 0 ? ERROR_WRITE_FAULT : ErrorFromErrno(errno);
    ::unlink(temporary.c_str());
    return status;
  }
  if (crash_before_rename.load()) ::_exit(3);
  if (exclusive ? ::link(temporary.c_str(), file.c_str()) != 0
                : ::rename(temporary.c_str(), file.c_str()) != 0) {
    LSTATUS status = ErrorFromErrno(errno);
    ::unlink(temporary.c_str());
    return status;
  }
  if (exclusive) ::unlink(temporary.c_str());
  Fd dir(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.ok()) ::fsync(dir.get());
  return ERROR_SUCCESS;
}

LSTATUS ReadWholeFile(const std::filesystem::path& file, std::string* text) {
  Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.ok()) return ErrorFromErrno(errno);
  return ReadFd(fd.get(), text);
}

LSTATUS ReadRegistry(RegRoot root, const std::function<LSTATUS(const RegistryNode&)>& read,
                     SkippedLines skipped) {
  std::lock_guard lock(store_mutex);
  const CachedTree* loaded = nullptr;
  if (LSTATUS status = LoadLocked(root, RegistryFileOf(root), &loaded); status != ERROR_SUCCESS) {
    return status;
  }
  if (loaded->damaged && skipped == SkippedLines::kRefuse) return ERROR_BADDB;
  return read(*loaded->tree);
}

LSTATUS WriteRegistry(RegRoot root,
                      const std::function<LSTATUS(RegistryNode&, bool* changed)>& change) {
  std::filesystem::path file = RegistryFileOf(root);
  std::lock_guard lock(store_mutex);
  if (LSTATUS status = EnsureDirectory(file.parent_path()); status != ERROR_SUCCESS) return status;
  KeepDirectoryPrivate(file.parent_path());
  std::filesystem::path lock_path = file;
  lock_path += ".lock";
  Fd lock_fd(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock_fd.ok()) return ErrorFromErrno(errno);
  while (::flock(lock_fd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return ErrorFromErrno(errno);
  }
  const CachedTree* current = nullptr;
  if (LSTATUS status = LoadLocked(root, file, &current); status != ERROR_SUCCESS) return status;
  std::unique_ptr<RegistryNode> copy = current->tree->Clone();
  bool changed = false;
  if (LSTATUS status = change(*copy, &changed); status != ERROR_SUCCESS || !changed) return status;
  // Writing would drop the lines that could not be read.
  if (current->damaged) return ERROR_BADDB;
  std::string text = WriteRootFile(*copy, root);
  if (LSTATUS status = WriteFileAtomically(file, text, false); status != ERROR_SUCCESS) {
    return status;
  }
  cache[file] = CachedTree{std::move(text), std::move(copy), false};
  return ERROR_SUCCESS;  // the file lock ends with lock_fd
}

}  // namespace korvane::platform
