// The structure sizes and constant values that a provider and its callers
// share with every other TAPI 2.2 implementation.
#include <gtest/gtest.h>

#include <cstddef>

#include "korvane/tapi/tspi.h"

namespace korvane::tapi {
namespace {

// Callers and providers pass these structures as blocks of bytes, with the variable parts found by
// offsets from the start, so a changed size breaks the layout for the other side. VARSTRING, for
// example, is six DWORDs: 6 × 4 = 24.
TEST(TapiTypes, StructuresHaveTheSizesOfThe32BitHeaders) {
  struct Case {
    const char* name;
    std::size_t size;
    std::size_t expected;
  };
  const Case cases[] = {
      {"VARSTRING", sizeof(VARSTRING), 24},
      {"LINEDEVCAPS", sizeof(LINEDEVCAPS), 268},
      {"LINEADDRESSCAPS", sizeof(LINEADDRESSCAPS), 228},
      {"LINECALLINFO", sizeof(LINECALLINFO), 324},
      {"LINECALLSTATUS", sizeof(LINECALLSTATUS), 56},
      {"LINEDEVSTATUS", sizeof(LINEDEVSTATUS), 88},
      {"LINEADDRESSSTATUS", sizeof(LINEADDRESSSTATUS), 64},
      {"PHONECAPS", sizeof(PHONECAPS), 196},
      {"PHONESTATUS", sizeof(PHONESTATUS), 104},
      {"PHONEBUTTONINFO", sizeof(PHONEBUTTONINFO), 40},
      {"LINEPROVIDERLIST", sizeof(LINEPROVIDERLIST), 24},
      {"LINECALLPARAMS", sizeof(LINECALLPARAMS), 176},
  };
  for (const Case& c : cases) EXPECT_EQ(c.size, c.expected) << c.name;
}

// Equal sizes could still hide swapped or shifted fields, so a few telling offsets are pinned as
// well.
TEST(TapiTypes, FieldsSitWhereThe32BitHeadersPutThem) {
  EXPECT_EQ(offsetof(LINECALLINFO, hLine), 12u);
  // The handle field stays at 4 bytes inside the structure, unlike the pointer-sized handle types
  // tested below.
  EXPECT_EQ(sizeof(LINECALLINFO::hLine), 4u);
  // The 16-byte GUID at 252 ends at 268, the full size of LINEDEVCAPS, so it must be the last
  // field with no padding after it.
  EXPECT_EQ(offsetof(LINEDEVCAPS, PermanentLineGuid), 252u);
  // In the same way the 16-byte time at 40 ends at 56, the size of LINECALLSTATUS.
  EXPECT_EQ(offsetof(LINECALLSTATUS, tStateEntryTime), 40u);
  EXPECT_EQ(offsetof(LINECALLPARAMS, dwTargetAddressOffset), 120u);
  EXPECT_EQ(offsetof(LINEFORWARDLIST, ForwardList), 8u);
}

// Handles and callback parameters can carry pointers, so they grow with the platform, while DWORD
// stays at 4 bytes. WCHAR must be 2 bytes, which rules out Linux's usual 4-byte wchar_t.
TEST(TapiTypes, HandlesAndCallbackParametersArePointerSized) {
  EXPECT_EQ(sizeof(HDRVCALL), sizeof(void*));
  EXPECT_EQ(sizeof(HTAPILINE), sizeof(void*));
  EXPECT_EQ(sizeof(DWORD_PTR), sizeof(void*));
  EXPECT_EQ(sizeof(DWORD), 4u);
  EXPECT_EQ(sizeof(WCHAR), 2u);
}

TEST(TapiTypes, ConstantsHaveTheirPublicValues) {
  struct Case {
    const char* name;
    DWORD value;
    DWORD expected;
  };
  // Error codes are negative as signed values, hence the casts to DWORD before comparing them with
  // their hexadecimal form. Line errors begin with 0x8 and phone errors with 0x9.
  const Case cases[] = {
      {"LINEERR_OPERATIONFAILED", static_cast<DWORD>(LINEERR_OPERATIONFAILED), 0x80000048},
      {"LINEERR_INVALPARAM", static_cast<DWORD>(LINEERR_INVALPARAM), 0x80000032},
      {"LINEERR_RESOURCEUNAVAIL", static_cast<DWORD>(LINEERR_RESOURCEUNAVAIL), 0x8000004B},
      {"LINEERR_INCOMPATIBLEAPIVERSION", static_cast<DWORD>(LINEERR_INCOMPATIBLEAPIVERSION),
       0x8000000C},
      {"LINEERR_NOMULTIPLEINSTANCE", static_cast<DWORD>(LINEERR_NOMULTIPLEINSTANCE), 0x80000056},
      {"LINEERR_OPERATIONUNAVAIL", static_cast<DWORD>(LINEERR_OPERATIONUNAVAIL), 0x80000049},
      {"LINEERR_STRUCTURETOOSMALL", static_cast<DWORD>(LINEERR_STRUCTURETOOSMALL), 0x8000004D},
      {"LINEERR_INVALDEVICECLASS", static_cast<DWORD>(LINEERR_INVALDEVICECLASS), 0x80000023},
      {"LINEERR_NOMEM", static_cast<DWORD>(LINEERR_NOMEM), 0x80000044},
      {"PHONEERR_OPERATIONFAILED", static_cast<DWORD>(PHONEERR_OPERATIONFAILED), 0x9000001C},
      {"PHONEERR_OPERATIONUNAVAIL", static_cast<DWORD>(PHONEERR_OPERATIONUNAVAIL), 0x9000001D},
      {"LINE_CLOSE", LINE_CLOSE, 3},
      {"LINE_LINEDEVSTATE", LINE_LINEDEVSTATE, 8},
      {"PHONE_CLOSE", PHONE_CLOSE, 15},
      {"PHONE_STATE", PHONE_STATE, 18},
      {"LINE_CREATE", LINE_CREATE, 19},
      {"LINE_REMOVE", LINE_REMOVE, 25},
      {"LINE_NEWCALL", LINE_NEWCALL, 500},
      {"LINECALLSTATE_CONNECTED", LINECALLSTATE_CONNECTED, 0x100},
      {"LINECONNECTEDMODE_CONFIRMED", LINECONNECTEDMODE_CONFIRMED, 0x10},
      {"LINEMEDIAMODE_INTERACTIVEVOICE", LINEMEDIAMODE_INTERACTIVEVOICE, 0x4},
      {"INITIALIZE_NEGOTIATION", INITIALIZE_NEGOTIATION, 0xFFFFFFFF},
      {"TUISPIDLL_OBJECT_PROVIDERID", TUISPIDLL_OBJECT_PROVIDERID, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
}

}  // namespace
}  // namespace korvane::tapi
