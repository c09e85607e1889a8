// The link server as a client uses it: its plug-in registered by the installed
// korvane_regsvr, the object created by its class id through the COM-like layer; the
// version stamp of the plug-in; the frame formats.
#include <korvane/codec/entry_points.h>
#include <korvane/link/asn1_connection.h>
#include <korvane/link_framing/phase3_frame.h>
#include <korvane/platform/com.h>
#include <korvane/platform/event_loop.h>
#include <korvane/platform/registry.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "checks.h"

extern char** environ;

namespace package_check {

namespace {

using namespace korvane;

// Runs the installed program with the library as its single argument and waits for it. Gives its
// exit status, or -1 when it could not be started, could not be waited for or was ended by a
// signal, so 0 means only a normal, successful exit.
int RunRegsvr(const char* library) {
  char* const argv[] = {const_cast<char*>(KORVANE_REGSVR), const_cast<char*>(library), nullptr};
  pid_t pid = 0;
  // posix_spawn returns an error number directly, so anything but 0 means there is no child to
  // wait for.
  if (::posix_spawn(&pid, KORVANE_REGSVR, nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads back the library path recorded under the class id, which CheckLinkServer compares with the
// plug-in's canonical path.
std::string RegisteredPath() {
  platform::RegKey key;
  std::string path;
  platform::RegKey::Open(platform::HKEY_CLASSES_ROOT,
                         "CLSID\\{24ECA933-8151-11D3-A392-00104B4DFB35}\\InprocServer32",
                         platform::RegAccess::Read, &key);
  key.QueryString("", &path);
  return path;
}

bool CheckObject() {
  link::IAsn1Connection* connection = nullptr;
  if (!Expect(
          platform::CoCreateInstance(link::CLSID_Asn1Connection, nullptr, link::IID_IAsn1Connection,
                                     reinterpret_cast<void**>(&connection)) == platform::S_OK,
          "the link server's object is created by its class id")) {
    // Without an object there is nothing to query or release.
    return false;
  }
  std::int32_t version = 0;
  const bool ok =
      Expect(connection->get_Version(&version) == platform::S_OK && version == link::kAsn1Version,
             "the link server reports its file version 1.9.9.33");
  // The version result is already held in ok, as the pointer must not be used after this. The loop
  // then runs for 10 ms, letting work still queued on this thread be handled before the check
  // returns.
  connection->Release();
  platform::EventLoop::OfCurrentThread().RunFor(std::chrono::milliseconds(10));
  return ok;
}

// The text after "@(#)" in the file, up to its terminating zero.
std::string VersionStamp(const char* file) {
  std::ifstream in(file, std::ios::binary);
  const std::string octets{std::istreambuf_iterator<char>(in), {}};
  const std::size_t at = octets.find("@(#)");
  if (at == std::string::npos) return {};
  // Skips the four characters of the marker; building from c_str() ends the text at the next zero
  // octet instead of taking the rest of the file.
  return std::string(octets.c_str() + at + 4);
}

bool CheckVersionStamp() {
  char version[24], date[24], time[24];
  codec::GetAsnVersion(version, date, time);
  // The stamp must match this text exactly, so the plug-in has to carry the same package version
  // and the same codec build date and time as the codec linked here.
  std::string expected = "libkorvane-asn1.so file version 1.9.9.33, korvane ";
  expected += KORVANE_PACKAGE_VERSION;
  expected += ", built ";
  expected += date;
  expected += ' ';
  expected += time;
  const std::string stamp = VersionStamp(KORVANE_LINK_SERVER);
  return Expect(stamp == expected, "the plug-in's version stamp \"" + stamp +
                                       "\" names the package's version and the codec's build");
}

bool CheckFraming() {
  std::uint8_t header[link::phase3::kHeaderSize];
  return Expect(link::phase3::WriteHeader(5, header) == platform::S_OK && header[0] == 0x26 &&
                    header[1] == 0x80 && header[2] == 5,
                "the phase-3 header of a five-byte message is 26 80 05");
}

}  // namespace

bool CheckLinkServer() {
  // A single & runs both checks even if the first fails. Neither needs the registration made next.
  bool ok = CheckFraming() & CheckVersionStamp();
  // Must come before RegisteredPath and CheckObject, which both depend on the class id being
  // registered.
  ok &= Expect(RunRegsvr(KORVANE_LINK_SERVER) == 0, "korvane_regsvr registers the link server");
  ok &=
      Expect(RegisteredPath() == std::filesystem::canonical(KORVANE_LINK_SERVER).string(),
             "the registration names the plug-in's own file, " + std::string(KORVANE_LINK_SERVER));
  // CheckObject stands first so that it runs even when ok is already false.
  return CheckObject() && ok;
}

}  // namespace package_check
