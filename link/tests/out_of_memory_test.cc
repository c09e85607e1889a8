// The object's COM edge when memory runs out: every allocation of CreateInstance in turn,
// and one inside an interface call, fails; the caller gets E_OUTOFMEMORY, never the
// exception, and nothing is left behind.
#include <gtest/gtest.h>

#include "com/asn1_connection_impl.h"
#include "failing_allocation.h"
#include "korvane/platform/bstr.h"

namespace korvane::link {
namespace {

using korvane::testing::FailingAllocationForTest;

// Lets the first allocation fail, then the second, and so on, until a run gets through without
// reaching the failing one. Each step of the construction is thus cut short once.
TEST(OutOfMemory, AtAnyStepOfCreateInstanceIsEOutOfMemoryAndLeavesNoObject) {
  int failures = 0;
  for (int nth = 1;; ++nth) {
    ASSERT_LT(nth, 1000) << "CreateInstance never got through";
    // Non-null at first, so the null check below proves that a failed call clears the caller's
    // pointer.
    void* object = reinterpret_cast<void*>(1);
    HRESULT hr = E_FAIL;
    bool failed = false;
    {
      // The scope keeps the failure away from the test's own allocations, such as those of the
      // assertion messages; the outcome is copied out before it ends.
      FailingAllocationForTest failing(nth);
      hr = CAsn1Connection::CreateInstance(IID_IAsn1Connection, &object);
      failed = failing.Failed();
    }
    if (!failed) {
      ASSERT_EQ(hr, S_OK);
      static_cast<IAsn1Connection*>(object)->Release();
      break;
    }
    ++failures;
    EXPECT_EQ(hr, E_OUTOFMEMORY) << "allocation " << nth;
    EXPECT_EQ(object, nullptr) << "allocation " << nth;
    EXPECT_EQ(LiveAsn1ConnectionsForModule(), 0) << "allocation " << nth;
  }
  EXPECT_GT(failures, 1) << "the constructor allocates as well";
  EXPECT_EQ(LiveAsn1ConnectionsForModule(), 0);
}

TEST(OutOfMemory, InsideAnInterfaceCallIsEOutOfMemoryAndChangesNothing) {
  IAsn1Connection* connection = nullptr;
  ASSERT_EQ(
      CAsn1Connection::CreateInstance(IID_IAsn1Connection, reinterpret_cast<void**>(&connection)),
      S_OK);
  platform::UniqueBstr name(platform::BstrFromAnsi("libcapi20-of-another-vendor.so"));
  HRESULT hr = E_FAIL;
  {
    // The BSTR is made beforehand, so the first allocation to fail is one inside put_CapiDllName.
    FailingAllocationForTest failing(1);
    hr = connection->put_CapiDllName(name.get());
  }
  EXPECT_EQ(hr, E_OUTOFMEMORY);
  BSTR current = nullptr;
  ASSERT_EQ(connection->get_CapiDllName(&current), S_OK);
  // The default name is still in place, so the setter did not drop the old value before it had the
  // new one.
  EXPECT_EQ(platform::AnsiFromBstr(current), "CAPI2032.DLL");
  platform::SysFreeString(current);
  connection->Release();
}

}  // namespace
}  // namespace korvane::link
