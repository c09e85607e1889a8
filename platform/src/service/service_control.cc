/*
 * Installs, queries, starts, controls and stops services whose configuration lies in the registry
 * and whose live state lies in a status file and a control FIFO. Starting creates the FIFO, forks
 * twice and executes the image; the new process records START_PENDING itself before it reports any
 * later state. Controls travel the other way, as 32-bit numbers written into the FIFO. Nothing is
 * cached here: a status query reads the registry and the status file afresh and checks that the
 * recorded process still lives.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

#include "korvane/platform/locations.h"
#include "korvane/platform/registry.h"
#include "korvane/platform/service.h"
#include "registry/registry_store.h"
#include "service_files.h"

extern char** environ;

namespace korvane::platform {
namespace {

// Callers check the name first, directly or through IsServiceInstalled; that check rejects a
// backslash, so the result stays one key directly below kServicesKey.
std::string KeyOf(std::string_view name) {
  return std::string(kServicesKey) + "\\" + std::string(name);
}

// Signal 0 only tests for existence, and EPERM means the process exists under another user. An
// exited process that nobody has reaped still passes, so state Z in /proc counts as dead. An
// unreadable stat line counts as alive.
bool ProcessAlive(std::uint32_t pid) {
  if (pid == 0 || ::kill(static_cast<pid_t>(pid), 0) != 0) return errno == EPERM;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The process name stands in parentheses and may itself contain ')', so the last one ends it: in
  // "4711 (a) b) Z 1" the state letter is two places after that.
  size_t paren = line.rfind(')');
  return paren == std::string::npos || paren + 2 >= line.size() || line[paren + 2] != 'Z';
}

// Async-signal-safe decimal text of a pid (for the forked child).
char* FormatPid(pid_t pid, char* end) {
  *--end = '\0';
  auto value = static_cast<unsigned long>(pid);
  // Digits go in backwards from the buffer's end: 4711 puts down 1, 1, 7, 4 and the result points
  // at the 4. Zero still gives one digit.
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return end;
}

// In the forked service process, before exec: reports START_PENDING with its pid.
void ReportStartPendingInChild(const char* status_path, const char* temporary_path) {
  char digits[32];
  char* pid = FormatPid(::getpid(), digits + sizeof digits);
  // Only plain system calls here: a child forked from a threaded process must not allocate or take
  // locks before exec. Pid 4711 gives "2 4711 0 0 0 0 0", and the rename shows readers either the
  // old status or the whole new one.
  int fd = ::open(temporary_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const char prefix[] = "2 ";
  const char suffix[] = " 0 0 0 0 0\n";
  bool ok = ::write(fd, prefix, 2) == 2 &&
            ::write(fd, pid, std::strlen(pid)) == static_cast<ssize_t>(std::strlen(pid)) &&
            ::write(fd, suffix, sizeof suffix - 1) == static_cast<ssize_t>(sizeof suffix - 1);
  ::close(fd);
  if (ok) ::rename(temporary_path, status_path);
}

LSTATUS ErrorOfExec(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    default:
      return ERROR_SERVICE_NO_THREAD;
  }
}

// Returns once the exec has succeeded or failed. The middle process exits at once, so the service
// is not this process's child and leaves it no zombie to reap. All strings and arrays are built
// before the fork because the children must not allocate.
LSTATUS Spawn(std::string_view name, const std::vector<std::string>& argv_text) {
  std::vector<char*> argv;
  for (const std::string& arg : argv_text) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::string name_setting = std::string(kServiceNameVariable) + "=" + std::string(name);
  std::vector<char*> envp;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // The compared length includes the '=', so only this exact variable is dropped. An inherited
    // entry, as when one service starts another, would otherwise come first and hide the new name
    // from getenv.
    if (std::strncmp(*entry, name_setting.c_str(), std::strlen(kServiceNameVariable) + 1) != 0) {
      envp.push_back(*entry);
    }
  }
  envp.push_back(name_setting.data());
  envp.push_back(nullptr);
  std::string status_path = StatusFileOf(name).string();
  std::string temporary_path = status_path + ".start";

  int report[2];
  // Close-on-exec makes the pipe tell the outcome: a successful execve closes the last write end
  // and the parent reads end of file, while a failed one sends its errno.
  if (::pipe2(report, O_CLOEXEC) != 0) return ERROR_SERVICE_NO_THREAD;
  pid_t middle = ::fork();
  if (middle < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return ERROR_SERVICE_NO_THREAD;
  }
  if (middle == 0) {
    ::setsid();
    pid_t service = ::fork();
    if (service == 0) {
      int null = ::open("/dev/null", O_RDONLY);
      if (null >= 0) ::dup2(null, STDIN_FILENO);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      // Done before exec, so the pid is on record when the parent's read returns and this line
      // cannot overwrite a status the service reports itself.
      ReportStartPendingInChild(status_path.c_str(), temporary_path.c_str());
      ::execve(argv[0], argv.data(), envp.data());
      int error = errno;
      ssize_t ignored = ::write(report[1], &error, sizeof error);
      (void)ignored;
      ::_exit(127);
    }
    ::_exit(service < 0 ? 1 : 0);
  }
  ::close(report[1]);
  int middle_status = 0;
  while (::waitpid(middle, &middle_status, 0) < 0 && errno == EINTR) {
  }
  int exec_error = 0;
  ssize_t got = 0;
  do {
    got = ::read(report[0], &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  // The middle process exits with 1 when the second fork failed. The pipe then gives only end of
  // file, which alone would look like success.
  if (!WIFEXITED(middle_status) || WEXITSTATUS(middle_status) != 0) return ERROR_SERVICE_NO_THREAD;
  // Replaces the child's START_PENDING record, so that a query shows a stopped service with the
  // reason for the failure.
  if (got == static_cast<ssize_t>(sizeof exec_error)) {
    ServiceStatus stopped;
    stopped.dwWin32ExitCode = static_cast<std::uint32_t>(ErrorOfExec(exec_error));
    WriteStatusFile(name, stopped);
    return ErrorOfExec(exec_error);
  }
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS InstallService(const ServiceConfig& config) {
  if (!IsValidServiceName(config.name)) return ERROR_INVALID_NAME;
  if (config.image_path.empty() || config.image_path.front() != '/') return ERROR_INVALID_PARAMETER;
  if (IsServiceInstalled(config.name)) return ERROR_SERVICE_EXISTS;
  RegKey key;
  LSTATUS status = RegKey::Create(HKEY_LOCAL_MACHINE, KeyOf(config.name), &key);
  // Keeps the first error. Arguments are evaluated before the call, so later values are still
  // written after a failure; the whole key is deleted at the end in that case.
  auto then = [&](LSTATUS next) {
    if (status == ERROR_SUCCESS) status = next;
  };
  if (status != ERROR_SUCCESS) return status;
  then(key.SetString("DisplayName",
                     config.display_name.empty() ? config.name : config.display_name));
  then(key.SetString("ImagePath", config.image_path, REG_EXPAND_SZ));
  // Zero-terminated strings in a binary value with their count, so empty arguments survive.
  std::vector<std::uint8_t> args;
  // The arguments "-v" and "" become the bytes 2D 76 00 00, with a count of 2.
  for (const std::string& arg : config.arguments) {
    args.insert(args.end(), arg.begin(), arg.end());
    args.push_back(0);
  }
  then(key.SetValue("Arguments", REG_BINARY, args));
  then(key.SetDword("ArgumentCount", static_cast<std::uint32_t>(config.arguments.size())));
  then(key.SetDword("Start", config.start_type));
  then(key.SetDword("Type", SERVICE_WIN32_OWN_PROCESS));
  if (!config.dependencies.empty())
    then(key.SetMultiString("DependOnService", config.dependencies));
  if (!config.description.empty()) then(key.SetString("Description", config.description));
  if (status != ERROR_SUCCESS) RegDeleteTree(HKEY_LOCAL_MACHINE, KeyOf(config.name));
  return status;
}

bool IsServiceInstalled(std::string_view name) {
  RegKey key;
  std::string image;
  return IsValidServiceName(name) &&
         RegKey::Open(HKEY_LOCAL_MACHINE, KeyOf(name), RegAccess::Read, &key) == ERROR_SUCCESS &&
         key.QueryString("ImagePath", &image) == ERROR_SUCCESS;
}

LSTATUS DeleteService(std::string_view name) {
  if (!IsServiceInstalled(name)) return ERROR_SERVICE_DOES_NOT_EXIST;
  LSTATUS status = RegDeleteTree(HKEY_LOCAL_MACHINE, KeyOf(name));
  ServiceStatus current;
  if (status == ERROR_SUCCESS && QueryServiceStatus(name, &current) != ERROR_SUCCESS) {
    std::error_code ignored;
    std::filesystem::remove(StatusFileOf(name), ignored);
    std::filesystem::remove(ControlFifoOf(name), ignored);
  }
  return status;
}

LSTATUS QueryServiceConfig(std::string_view name, ServiceConfig* config) {
  if (!IsServiceInstalled(name)) return ERROR_SERVICE_DOES_NOT_EXIST;
  RegKey key;
  if (LSTATUS s = RegKey::Open(HKEY_LOCAL_MACHINE, KeyOf(name), RegAccess::Read, &key); s != 0)
    return s;
  ServiceConfig out;
  out.name = name;
  key.QueryString("DisplayName", &out.display_name);
  key.QueryString("ImagePath", &out.image_path);
  key.QueryDword("Start", &out.start_type);
  key.QueryMultiString("DependOnService", &out.dependencies);
  key.QueryString("Description", &out.description);
  RegValue args;
  std::uint32_t count = 0;
  key.QueryDword("ArgumentCount", &count);
  if (key.QueryValue("Arguments", &args) == ERROR_SUCCESS) {
    std::string current;
    // Each zero byte ends one argument, so 2D 76 00 00 gives "-v" and then "". Bytes after the
    // last zero are dropped.
    for (std::uint8_t byte : args.data) {
      if (byte != 0) {
        current.push_back(static_cast<char>(byte));
      } else {
        out.arguments.push_back(std::move(current));
        current.clear();
      }
    }
  }
  if (out.arguments.size() > count) out.arguments.resize(count);
  *config = std::move(out);
  return ERROR_SUCCESS;
}

LSTATUS ChangeServiceDescription(std::string_view name, std::string_view description) {
  if (!IsServiceInstalled(name)) return ERROR_SERVICE_DOES_NOT_EXIST;
  RegKey key;
  if (LSTATUS s = RegKey::Create(HKEY_LOCAL_MACHINE, KeyOf(name), &key); s != 0) return s;
  return key.SetString("Description", description);
}

// Lists direct dependents only, by reading the configuration of every service key. If the keys
// cannot be listed, the result is success with an empty list.
LSTATUS EnumDependentServices(std::string_view name, std::vector<std::string>* dependents) {
  if (!IsServiceInstalled(name)) return ERROR_SERVICE_DOES_NOT_EXIST;
  RegKey services;
  std::vector<std::string> names;
  dependents->clear();
  if (RegKey::Open(HKEY_LOCAL_MACHINE, kServicesKey, RegAccess::Read, &services) != ERROR_SUCCESS ||
      services.SubKeyNames(&names) != ERROR_SUCCESS) {
    return ERROR_SUCCESS;
  }
  for (const std::string& other : names) {
    ServiceConfig config;
    if (QueryServiceConfig(other, &config) != ERROR_SUCCESS) continue;
    for (const std::string& dependency : config.dependencies) {
      if (strcasecmp(dependency.c_str(), std::string(name).c_str()) == 0) {
        dependents->push_back(other);
        break;
      }
    }
  }
  return ERROR_SUCCESS;
}

// Without a readable status file the default status stands, which is stopped. Any other recorded
// state holds only while its process lives; after that the answer is stopped with
// ERROR_PROCESS_ABORTED, and the file stays as it was.
LSTATUS QueryServiceStatus(std::string_view name, ServiceStatus* status) {
  if (!IsServiceInstalled(name)) return ERROR_SERVICE_DOES_NOT_EXIST;
  std::string text;
  ServiceStatus current;
  if (ReadWholeFile(StatusFileOf(name), &text) == ERROR_SUCCESS && ParseStatus(text, &current) &&
      current.dwCurrentState != SERVICE_STOPPED && !ProcessAlive(current.dwProcessId)) {
    current = ServiceStatus{};
    current.dwWin32ExitCode = ERROR_PROCESS_ABORTED;
  }
  if (current.dwCurrentState == SERVICE_STOPPED) current.dwProcessId = 0;
  *status = current;
  return ERROR_SUCCESS;
}

LSTATUS StartService(std::string_view name, const std::vector<std::string>& extra_arguments) {
  ServiceConfig config;
  if (LSTATUS s = QueryServiceConfig(name, &config); s != ERROR_SUCCESS) return s;
  if (config.start_type == SERVICE_DISABLED) return ERROR_SERVICE_DISABLED;
  ServiceStatus current;
  QueryServiceStatus(name, &current);
  if (current.dwCurrentState != SERVICE_STOPPED) return ERROR_SERVICE_ALREADY_RUNNING;

  const std::error_code error = CreateDirectories(ServiceDirectory());
  if (error) return ErrorFromErrno(error.value());
  ::chmod(ServiceDirectory().c_str(), 0700);
  // mkfifo fails on an existing path, so the FIFO of an earlier run goes first. The new one must
  // exist before Spawn, since the dispatcher opens it without creating it.
  std::string fifo = ControlFifoOf(name).string();
  ::unlink(fifo.c_str());
  if (::mkfifo(fifo.c_str(), 0600) != 0) return ErrorFromErrno(errno);

  std::vector<std::string> argv{config.image_path};
  argv.insert(argv.end(), config.arguments.begin(), config.arguments.end());
  argv.insert(argv.end(), extra_arguments.begin(), extra_arguments.end());
  return Spawn(name, argv);
}

// Success means the control lies in the FIFO, not that the service has acted on it. *status shows
// the state before sending and is filled in even when the control is then refused.
LSTATUS ControlService(std::string_view name, std::uint32_t control, ServiceStatus* status) {
  ServiceStatus current;
  if (LSTATUS s = QueryServiceStatus(name, &current); s != ERROR_SUCCESS) return s;
  if (status != nullptr) *status = current;
  if (current.dwCurrentState == SERVICE_STOPPED) return ERROR_SERVICE_NOT_ACTIVE;
  if (control == kQuitDispatcherControl || control == 0) return ERROR_INVALID_SERVICE_CONTROL;
  if (control == SERVICE_CONTROL_STOP && (current.dwControlsAccepted & SERVICE_ACCEPT_STOP) == 0) {
    return ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
  }
  // Without O_NONBLOCK this would wait for a reader. With it, a service that has not yet reached
  // its dispatcher gives ENXIO.
  int fd = ::open(ControlFifoOf(name).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENXIO ? ERROR_SERVICE_NOT_ACTIVE : ErrorFromErrno(errno);
  // Four bytes are below PIPE_BUF, so controls from several callers do not mix, and a full FIFO
  // fails at once instead of blocking.
  ssize_t written = ::write(fd, &control, sizeof control);
  ::close(fd);
  return written == static_cast<ssize_t>(sizeof control) ? ERROR_SUCCESS
                                                         : ERROR_SERVICE_REQUEST_TIMEOUT;
}

LSTATUS StopService(std::string_view name, std::chrono::milliseconds timeout,
                    ServiceStatus* status) {
  ServiceStatus current;
  if (LSTATUS s = ControlService(name, SERVICE_CONTROL_STOP, &current); s != ERROR_SUCCESS) {
    if (status != nullptr) *status = current;
    return s;
  }
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    QueryServiceStatus(name, &current);
    if (status != nullptr) *status = current;
    if (current.dwCurrentState == SERVICE_STOPPED) return ERROR_SUCCESS;
    // Tested after the state, so even a zero timeout polls once. With 50 ms the polls fall near 0,
    // 20, 40 and 60 ms, and the last one gives up.
    if (std::chrono::steady_clock::now() >= deadline) return ERROR_SERVICE_REQUEST_TIMEOUT;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace korvane::platform
