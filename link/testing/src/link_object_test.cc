/*
 * Gives each test a link object made the way a client gets one: the module is loaded, registers
 * its class, and COM creates the object. To wait, a test runs the calling thread's event loop in
 * short turns until a condition holds or five seconds pass. Teardown releases the object before it
 * unloads the module.
 */
#include "korvane/link_testing/link_object_test.h"

#include <dlfcn.h>

#include <chrono>
#include <utility>

#include "korvane/platform/clock.h"
#include "korvane/platform/com.h"

namespace korvane::testing {

void LinkObjectTest::SetUp() {
  module_ = ::dlopen(KORVANE_ASN1_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module_, nullptr) << ::dlerror();
  auto registerServer = reinterpret_cast<HRESULT (*)()>(::dlsym(module_, "DllRegisterServer"));
  ASSERT_NE(registerServer, nullptr);
  ASSERT_EQ(registerServer(), platform::S_OK);
  ASSERT_EQ(platform::CoCreateInstance(link::CLSID_Asn1Connection, nullptr,
                                       link::IID_IAsn1Connection, reinterpret_cast<void**>(&link_)),
            platform::S_OK);
}

void LinkObjectTest::TearDown() {
  ReleaseObject();
  // Comes after the release and the loop's last run, because code in an unloaded module can no
  // longer be called.
  if (module_ != nullptr) ::dlclose(module_);
}

void LinkObjectTest::ReleaseObject() {
  // The member is cleared first, so a test may release early and TearDown's second call then just
  // runs the loop.
  if (link_ != nullptr) std::exchange(link_, nullptr)->Release();
  loop().RunFor(std::chrono::milliseconds(10));
}

bool LinkObjectTest::RunUntil(const std::function<bool()>& done) {
  platform::Clock& clock = platform::CurrentClock();
  std::uint64_t deadline = clock.SteadyMilliseconds() + 5000;
  while (!done()) {
    if (clock.SteadyMilliseconds() > deadline) return false;
    loop().RunFor(std::chrono::milliseconds(5));
  }
  return true;
}

bool LinkObjectTest::RunUntilEvents(std::size_t count) {
  return RunUntil([&] { return sink_.Count() >= count; });
}

platform::EventLoop& LinkObjectTest::loop() { return platform::EventLoop::OfCurrentThread(); }

platform::HRESULT LinkObjectTest::Send(Bytes bytes, std::uint32_t id) {
  return link_->ReqSend(bytes.data(), static_cast<std::int32_t>(bytes.size()), id);
}

}  // namespace korvane::testing
