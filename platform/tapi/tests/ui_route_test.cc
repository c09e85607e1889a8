// The UI callback route and the tapi32 stand-in's client calls: a UI library
// in the host's process reaches the provider through the host's local socket.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "korvane/tapi/client/host_connection.h"
#include "korvane/tapi/client/ui_callback.h"
#include "korvane/tapi/host/tapi_host.h"
#include "korvane/tapi/testing/test_provider.h"
#include "korvane/testing/temp_root.h"

namespace korvane::tapi::host {
namespace {

constexpr std::chrono::milliseconds kWait{10000};

// dlopen of a library that is already loaded gives the same copy with the same globals, so this
// control is shared with the provider that the host runs in this process. The handle is never
// closed, which keeps the returned reference valid across tests.
testing::TestProviderControl& Control() {
  void* handle = ::dlopen(KORVANE_TEST_PROVIDER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  return *reinterpret_cast<testing::TestProviderControl* (*)()>(
      ::dlsym(handle, "KorvaneTestProviderControl"))();
}

// Matches only at position 0, so a recorded call may go on after the prefix:
// "TSPI_providerGenericDialogData 5 1 xxx" also finds a call whose parameters are a megabyte of x.
bool ProviderSaw(const std::string& prefix) {
  for (const std::string& call : Control().Calls()) {
    if (call.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

class UiRoute : public ::testing::Test {
 protected:
  void SetUp() override {
    // The control outlives each host, so it is reset before Start; otherwise ProviderSaw could
    // find a call of an earlier test.
    Control().Reset({});
    TapiHost::Options options;
    options.provider = KORVANE_TEST_PROVIDER_LIBRARY;
    options.tapi32Library = KORVANE_TAPI32;
    started_ = TapiHost::Start(options);
    ASSERT_TRUE(started_.host) << started_.detail;
  }
  void TearDown() override {
    // TearDown runs even when the assertion in SetUp failed, and then there may be no host to shut
    // down.
    if (started_.host) started_.host->Shutdown();
  }
  TapiHost& host() { return *started_.host; }

  TapiHost::StartResult started_;
};

TEST_F(UiRoute, TheUiLibraryReachesTheProviderThroughTheHost) {
  ASSERT_EQ(host().ProviderConfig(), 0);
  EXPECT_TRUE(ProviderSaw(
      "TSPI_providerGenericDialogData 1 3 lines=2 version=131074 devcaps=0 name=Test line 0 "
      "address=100 phoneOpen=0 phoneline=0"));
  // WaitForEvent can come back empty once kWait, 10 seconds, has passed, so the result is asserted
  // before it is dereferenced.
  auto delivered = host().WaitForEvent(IsNamed("GENERIC_DIALOG_DATA"), kWait);
  ASSERT_TRUE(delivered);
  EXPECT_EQ(delivered->result, 0);
  // The phone the UI opened is closed again, and the host holds none.
  EXPECT_TRUE(ProviderSaw("TSPI_phoneClose 0"));
  EXPECT_FALSE(host().Phones()[0].open);
}

// lineConfigDialog and phoneConfigDialog: the device and its class reach the library.
TEST_F(UiRoute, TheDeviceDialogsGetTheirDeviceAndClass) {
  ASSERT_EQ(host().LineConfigDialog(1), 0);
  // The test names no class for the line dialog, yet "tapi/line" is expected to arrive with the
  // device.
  EXPECT_TRUE(ProviderSaw("TSPI_providerGenericDialogData 1 3 lineconfig 1 tapi/line"));
  ASSERT_EQ(host().PhoneConfigDialog(0, u""), 0);
  EXPECT_TRUE(ProviderSaw("TSPI_providerGenericDialogData 0 3 phoneconfig 0 "));
}

TEST_F(UiRoute, FramesUpTo1MiBAreDeliveredLongerOnesEndTheConnection) {
  // Twelve bytes of the frame body are not parameters, so this length fills the body exactly to
  // kMaxFrameBody, and one byte more goes over it.
  const std::string params(client::kMaxFrameBody - 12, 'x');
  EXPECT_EQ(client::UiCallbackToHost(5, TUISPIDLL_OBJECT_LINEID, const_cast<char*>(params.data()),
                                     static_cast<DWORD>(params.size())),
            0);
  EXPECT_TRUE(ProviderSaw("TSPI_providerGenericDialogData 5 1 xxx"));
  // The string's terminating zero follows its last x, so reading size() + 1 bytes stays inside the
  // buffer.
  EXPECT_EQ(client::UiCallbackToHost(5, 1, const_cast<char*>(params.data()),
                                     static_cast<DWORD>(params.size() + 1)),
            LINEERR_INVALPARAM);

  // A raw client announcing a longer frame is cut off without an answer.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, client::HostSocketPath().c_str());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The announced length counts the 4-byte word that follows it plus a body one byte over the
  // limit. Only these 8 bytes are sent, so the host has to refuse on the announcement alone,
  // without waiting for the body.
  const client::Bytes header =
      client::BodyWriter().U32(4 + client::kMaxFrameBody + 1).U32(1).Take();
  ASSERT_EQ(::send(fd, header.data(), header.size(), MSG_NOSIGNAL), 8);
  char byte = 0;
  // recv returns 0 only when the peer has closed the connection; an answer would give 1.
  EXPECT_EQ(::recv(fd, &byte, 1, 0), 0);
  ::close(fd);
}

TEST_F(UiRoute, TheSocketIsTheOwnersOnly) {
  struct stat socketStat {};
  struct stat directoryStat {};
  ASSERT_EQ(::stat(client::HostSocketPath().c_str(), &socketStat), 0);
  ASSERT_EQ(::stat(client::HostSocketPath().parent_path().c_str(), &directoryStat), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(socketStat.st_mode & 0777, 0600u);
  EXPECT_EQ(directoryStat.st_mode & 0777, 0700u);
}

TEST_F(UiRoute, APeerOfAnotherUserIsCutOffWithoutAnAnswer) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  // Open the way through the file modes, so that only the peer check stands.
  const std::string path = client::HostSocketPath().string();
  ::chmod(korvane::testing::CurrentTestRoot().c_str(), 0711);
  ::chmod(client::HostSocketPath().parent_path().c_str(), 0777);
  ::chmod(path.c_str(), 0777);
  // Encoded before the fork because building the frame allocates memory, which the child must not
  // do.
  const client::Bytes frame = client::EncodeFrame(client::FrameType::LineInitialize, {});
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  const pid_t child = ::fork();
  // The child reports by exit code: 0 cut off, 1 answered, 2 user not changed, 3 not connected.
  // The group is changed first, since after setuid the process no longer has the right to do it.
  if (child == 0) {
    // Only system calls after fork: the parent has threads.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(3);
    // The host may cut the connection off before the frame is sent: that is the answer too.
    if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(frame.size())) {
      ::_exit(0);
    }
    char byte = 0;
    ::_exit(::recv(fd, &byte, 1, 0) <= 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A plain TEST without the fixture, so no host has been started here and there is nothing to
// connect to.
TEST(UiRouteWithoutHost, TheCallbackFailsAndTheClientCallsFindNoDriver) {
  char params[] = "x";
  EXPECT_EQ(client::UiCallbackToHost(1, 3, params, 1), LINEERR_OPERATIONFAILED);
  void* tapi32 = ::dlopen(KORVANE_TAPI32, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(tapi32, nullptr);
  // decltype takes the signature from the declaration without calling or linking the function; the
  // address comes from the library just loaded.
  auto initialize =
      reinterpret_cast<decltype(&::lineInitialize)>(::dlsym(tapi32, "lineInitialize"));
  HLINEAPP app = nullptr;
  DWORD lines = 0;
  EXPECT_EQ(initialize(
                &app, nullptr, [](DWORD, DWORD, DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR) {},
                nullptr, &lines),
            LINEERR_NODRIVER);
}

}  // namespace
}  // namespace korvane::tapi::host
