/*
 * Tests how in-process COM classes are registered, created and released, using a small server
 * library. The server's own exports, or RegisterInprocServer directly, write the registry entries;
 * CoCreateInstance then finds the module through them and loads it. The registry is the state
 * these steps share, so a class must be registered before it is created, and the test of the
 * unregistered class needs a registry without it at the start.
 */
#include "korvane/platform/com.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "korvane/platform/registry.h"
#include "test_com_server.h"

namespace korvane::platform {
namespace {

using testserver::CLSID_TestCounter;
using testserver::IID_ITestCounter;
using testserver::ITestCounter;

// The test server's own DllRegisterServer / DllUnregisterServer.
HRESULT CallServerExport(const char* name) {
  // The library is held only for this one call; what lasts is what the export wrote to the
  // registry. A library that does not load and a missing export give different error codes.
  void* library = ::dlopen(KORVANE_TEST_COM_SERVER, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return CO_E_DLLNOTFOUND;
  auto entry = reinterpret_cast<HRESULT (*)()>(::dlsym(library, name));
  HRESULT hr = entry != nullptr ? entry() : CO_E_ERRORINDLL;
  ::dlclose(library);
  return hr;
}

TEST(Com, RegisteredClassIsCreatedByClsidRefcountedAndReleased) {
  ASSERT_EQ(CallServerExport("DllRegisterServer"), S_OK);
  std::string module;
  RegKey key;
  ASSERT_EQ(RegKey::Open(HKEY_CLASSES_ROOT,
                         "CLSID\\{6A1F3C2E-0B4D-4E8A-9F10-2C3D4E5F6071}\\InprocServer32",
                         RegAccess::Read, &key),
            ERROR_SUCCESS);
  // The empty name reads the key's default value, which holds the module path.
  ASSERT_EQ(key.QueryString("", &module), ERROR_SUCCESS);
  EXPECT_EQ(std::filesystem::path(module), std::filesystem::canonical(KORVANE_TEST_COM_SERVER));
  std::string model;
  EXPECT_EQ(key.QueryString("ThreadingModel", &model), ERROR_SUCCESS);
  EXPECT_EQ(model, "Both");

  ComPtr<ITestCounter> counter;
  ASSERT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, IID_ITestCounter,
                             counter.ReleaseAndGetVoidAddressOf()),
            S_OK);
  EXPECT_EQ(counter->LiveObjects(), 1);
  counter->Increment();
  ComPtr<IUnknown> unknown;
  ASSERT_EQ(counter.As(IID_IUnknown, &unknown), S_OK);
  ComPtr<IUnknown> none;
  // A failed query must leave the target pointer empty.
  EXPECT_EQ(counter.As(IID_IDispatch, &none), E_NOINTERFACE);
  EXPECT_FALSE(none);
  // `raw` holds no reference of its own. It stays usable after counter.Reset() only because
  // `unknown` keeps the object alive, and must not be used once that is reset too.
  ITestCounter* raw = counter.Get();
  long value = 0;
  raw->Value(&value);
  EXPECT_EQ(value, 1);
  counter.Reset();
  EXPECT_EQ(raw->LiveObjects(), 1);  // still held through `unknown`
  unknown.Reset();

  ComPtr<ITestCounter> second;
  ASSERT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, IID_ITestCounter,
                             second.ReleaseAndGetVoidAddressOf()),
            S_OK);
  // The count covers the objects of the server, so it would be 2 if the first one had leaked.
  EXPECT_EQ(second->LiveObjects(), 1);  // the first one is gone
  ComPtr<IUnknown> aggregated;
  // A non-null outer object asks for aggregation, which this class refuses.
  EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, second.Get(), IID_IUnknown,
                             aggregated.ReleaseAndGetVoidAddressOf()),
            CLASS_E_NOAGGREGATION);
}

TEST(Com, UnregisteredClassIsRefused) {
  // Starts as a non-null dummy to show that a failed creation sets the out pointer to null.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, IID_IUnknown, &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  ASSERT_EQ(CallServerExport("DllRegisterServer"), S_OK);
  ASSERT_EQ(CallServerExport("DllUnregisterServer"), S_OK);
  EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, IID_IUnknown, &object),
            REGDB_E_CLASSNOTREG);
  RegKey clsid_root;
  // Unregistering removes the class's own entries but must leave the CLSID key, which all classes
  // share.
  EXPECT_EQ(RegKey::Open(HKEY_CLASSES_ROOT, "CLSID", RegAccess::Read, &clsid_root), ERROR_SUCCESS);
  EXPECT_EQ(RegKey::Open(HKEY_CLASSES_ROOT, "Korvane.TestCounter", RegAccess::Read, &clsid_root),
            ERROR_FILE_NOT_FOUND);
}

TEST(Com, LibraryAtAnUntrustedPathIsNeverLoaded) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "korvane-com-untrusted";
  std::filesystem::create_directories(dir);
  std::filesystem::path copy = dir / "server.so";
  // The directory has a fixed name, so a copy left by an earlier run is overwritten.
  std::filesystem::copy_file(KORVANE_TEST_COM_SERVER, copy,
                             std::filesystem::copy_options::overwrite_existing);
  ::chmod(copy.c_str(), 0775);  // group-writable
  InprocServerRegistration r;
  r.clsid = CLSID_TestCounter;
  r.module = copy;
  // Registration accepts the module whatever its file mode; the refusal comes only when the class
  // is created.
  ASSERT_EQ(RegisterInprocServer(r), S_OK);
  void* object = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, IID_IUnknown, &object), E_ACCESSDENIED);
  // A relative path, in contrast, is already refused at registration.
  r.module = "relative/server.so";
  EXPECT_EQ(RegisterInprocServer(r), E_INVALIDARG);
  std::filesystem::remove_all(dir);
}

TEST(Com, MissingLibraryIsReported) {
  InprocServerRegistration r;
  r.clsid = CLSID_TestCounter;
  r.module = "/nonexistent/server.so";
  // The file need not exist to be registered. Creation then fails with E_ACCESSDENIED, the same
  // code as for the group-writable library.
  ASSERT_EQ(RegisterInprocServer(r), S_OK);
  void* object = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, IID_IUnknown, &object), E_ACCESSDENIED);
}

}  // namespace
}  // namespace korvane::platform
