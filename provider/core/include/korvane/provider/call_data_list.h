// The application call data of lineSetCallData, kept provider-wide by the call's linkage id
// so that every line that sees the same call reports the same data. New records go to the
// head of the list; records outlive call slots and lines, the consistency check ages them
// out (two passes) and shutdown empties the list. Guarded by the provider lock.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "korvane/provider/octet_field.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

inline constexpr tapi::DWORD kMaxCallDataSize = 65536;

struct GLOBALCALL_CLIST_ENTRY {
  // The key: the call's CallLinkageID when the slot has one, else its CallID.
  OctetField<16> CallLinkageID;
  std::unique_ptr<std::uint8_t[]> lpCallData;  // dwCallDataSize octets
  tapi::DWORD dwCallDataSize = 0;              // 1 .. kMaxCallDataSize
  // 1 when stored; the consistency check sets 0 on its first pass and removes it on the next.
  tapi::DWORD bValidCallData = 0;
};

// member of the core state (core_state.h): globalcall_clist_all_nodes

}  // namespace korvane::provider
