// CapiLoopback: puts a copy of the loopback CAPI library into the CAPI directory of this
// test's root (under the file name the link shall load), configures that directory, and
// drives the copy through its control calls. Each test gets a fresh library and state.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "capi_library.h"
#include "korvane/platform/locations.h"
#include "korvane/platform/registry.h"

namespace korvane::testing {

using Bytes = std::vector<std::uint8_t>;

// Steers the same library instance that the link uses: dlopen of a file already loaded returns the
// existing one, so the control calls here and the link's CAPI calls meet in one shared state. The
// object should exist before the link loads its library, and its calls need the load in the
// constructor to have succeeded.
class CapiLoopback {
 public:
  static constexpr const char* kFileName = "libkorvane-capi-loopback.so";

  explicit CapiLoopback(const std::string& fileName = kFileName) {
    namespace fs = std::filesystem;
    fs::path directory = platform::RootDirectory() / "capi";
    fs::create_directories(directory);
    fs::permissions(directory, fs::perms::owner_all);
    path_ = directory / fileName;
    // A second object with the same root and name writes over the earlier copy.
    fs::copy_file(KORVANE_CAPI_LOOPBACK_PATH, path_, fs::copy_options::overwrite_existing);
    fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    platform::RegKey key;
    // EXPECT rather than ASSERT, because gtest's fatal assertions return from the function and
    // cannot be used in a constructor. After a failure the remaining steps still run.
    EXPECT_EQ(platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE,
                                       link::CCstaCapiLibrary::kSettingsKey, &key),
              0);
    EXPECT_EQ(key.SetString(link::CCstaCapiLibrary::kDirectoryValue, directory.string()), 0);
    // RTLD_LOCAL keeps the capi20_ names out of the global symbol scope, so they are reached only
    // through a handle.
    handle_ = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle_, nullptr) << ::dlerror();
    Resolve("capi_loopback_configure", &configure_);
    Resolve("capi_loopback_set_answers", &setAnswers_);
    Resolve("capi_loopback_confirm_held", &confirmHeld_);
    Resolve("capi_loopback_registered", &registered_);
    Resolve("capi_loopback_register_args", &registerArgs_);
    Resolve("capi_loopback_refuse_calls", &refuseCalls_);
    Resolve("capi_loopback_plcis_in_use", &plcisInUse_);
    Resolve("capi_loopback_put_count", &putCount_);
    Resolve("capi_loopback_put_at", &putAt_);
    Resolve("capi_loopback_send_user_data", &sendUserData_);
    Resolve("capi_loopback_send_info", &sendInfo_);
    Resolve("capi_loopback_send_raw", &sendRaw_);
    Resolve("capi_loopback_connect_active", &connectActive_);
    Resolve("capi_loopback_clear_call", &clearCall_);
  }
  // The function pointers are dead once the library is unloaded.
  ~CapiLoopback() {
    if (handle_ != nullptr) ::dlclose(handle_);
  }
  // A copy would close the same handle a second time.
  CapiLoopback(const CapiLoopback&) = delete;
  CapiLoopback& operator=(const CapiLoopback&) = delete;

  void Configure(unsigned installed, unsigned registerResult, unsigned controllers) {
    configure_(installed, registerResult, controllers);
  }
  void SetAnswers(bool answerDisconnect, bool confirmInfo) {
    setAnswers_(answerDisconnect ? 1 : 0, confirmInfo ? 1 : 0);
  }
  void ConfirmHeld() { confirmHeld_(); }
  bool Registered() { return registered_() != 0; }
  // Gives connections, blocks and block length in that order, or three zeros before the first
  // registration.
  std::vector<unsigned> RegisterArgs() {
    std::vector<unsigned> args(3);
    registerArgs_(&args[0], &args[1], &args[2]);
    return args;
  }

  void RefuseCalls(unsigned count, unsigned cause) { refuseCalls_(count, cause); }
  std::size_t PlcisInUse() { return plcisInUse_(); }

  std::vector<Bytes> Puts() {
    std::vector<Bytes> puts;
    // The count is read once, so messages put during the loop are left out; the earlier ones keep
    // their index, as the record only grows.
    for (std::size_t i = 0, n = putCount_(); i < n; ++i) {
      // 256 bytes hold the largest requests the message tests allow, 212 bytes. The resize then
      // cuts the buffer to the length returned.
      Bytes message(256);
      message.resize(putAt_(i, message.data(), message.size()));
      puts.push_back(std::move(message));
    }
    return puts;
  }
  // Waits up to 5 s until at least `count` messages were put.
  std::vector<Bytes> WaitForPuts(std::size_t count) {
    // The result of the wait is dropped: after a timeout the caller gets the messages there are
    // and has to check their number.
    WaitUntil([&] { return putCount_() >= count; });
    return Puts();
  }
  // The messages put with this command and subcommand.
  std::vector<Bytes> PutsOf(std::uint8_t command, std::uint8_t subcommand) {
    std::vector<Bytes> matching;
    for (Bytes& message : Puts()) {
      // Bytes 4 and 5 exist in each message, since the loopback records none shorter than 12
      // bytes.
      if (message[4] == command && message[5] == subcommand) matching.push_back(std::move(message));
    }
    return matching;
  }

  void SendUserData(const Bytes& data) { sendUserData_(data.data(), data.size()); }
  void SendInfo(unsigned infoNumber, const Bytes& element) {
    sendInfo_(infoNumber, element.data(), element.size());
  }
  void SendRaw(const Bytes& message) { sendRaw_(message.data(), message.size()); }
  void ConnectActive() { connectActive_(); }
  void ClearCall() { clearCall_(); }

  // Tests the condition before the time, so one that already holds succeeds at once. It is polled
  // about every 2 ms on the calling thread, so data that other threads write needs its own
  // synchronisation.
  static bool WaitUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

 private:
  // Fn is taken from the member that receives the address. dlsym knows no types, so that member's
  // declaration must match the exported function exactly.
  template <typename Fn>
  void Resolve(const char* name, Fn* function) {
    *function = handle_ == nullptr ? nullptr : reinterpret_cast<Fn>(::dlsym(handle_, name));
    EXPECT_NE(*function, nullptr) << name;
  }

  // The copied file; the destructor leaves it in place.
  std::filesystem::path path_;
  void* handle_ = nullptr;
  void (*configure_)(unsigned, unsigned, unsigned) = nullptr;
  void (*setAnswers_)(int, int) = nullptr;
  void (*confirmHeld_)() = nullptr;
  int (*registered_)() = nullptr;
  void (*registerArgs_)(unsigned*, unsigned*, unsigned*) = nullptr;
  void (*refuseCalls_)(unsigned, unsigned) = nullptr;
  std::size_t (*plcisInUse_)() = nullptr;
  std::size_t (*putCount_)() = nullptr;
  std::size_t (*putAt_)(std::size_t, unsigned char*, std::size_t) = nullptr;
  void (*sendUserData_)(const unsigned char*, std::size_t) = nullptr;
  void (*sendInfo_)(unsigned, const unsigned char*, std::size_t) = nullptr;
  void (*sendRaw_)(const unsigned char*, std::size_t) = nullptr;
  void (*connectActive_)() = nullptr;
  void (*clearCall_)() = nullptr;
};

}  // namespace korvane::testing
