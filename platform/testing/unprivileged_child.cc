/*
 * Forks a child that runs a check and hands its result back as the exit code; under root, the
 * child first gives the test's root to an unprivileged user and becomes that user.
 */
#include "korvane/testing/unprivileged_child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "korvane/testing/temp_root.h"

namespace korvane::testing {
namespace {

constexpr uid_t kNobody = 65534;

int BecomeOwnerOfTheRoot() {
  const std::filesystem::path& root = CurrentTestRoot();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (::lchown(entry.path().c_str(), kNobody, kNobody) != 0) return 78;
  }
  // The order matters: chown and setgid need the privileges that setuid gives up.
  if (::chown(root.c_str(), kNobody, kNobody) != 0 || ::setgid(kNobody) != 0 ||
      ::setuid(kNobody) != 0) {
    return 78;
  }
  return ::access(root.c_str(), R_OK | W_OK | X_OK) == 0 ? 0 : kCannotReachRoot;
}

}  // namespace

int RunAsOwnerOfTheRoot(const std::function<int()>& check) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int became = ::geteuid() == 0 ? BecomeOwnerOfTheRoot() : 0;
    ::_exit(became != 0 ? became : check());
  }
  int status = 0;
  // -1 means that no exit code exists, for example because a signal ended the child.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace korvane::testing
