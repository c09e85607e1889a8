/*
 * Builds the key of a call's data, its linkage id or else its call id, and searches the
 * provider-wide list for it, giving the list's end when there is no record.
 */
#include "korvane/provider_tsp/call_data_lookup.h"

#include <algorithm>

#include "korvane/provider/core_state.h"

namespace korvane::provider {

std::span<const std::uint8_t> CallDataKeyOf(const LINE_STRUCTURE& line, tapi::DWORD iCall) {
  return line.CallLinkageID[iCall].empty() ? line.CallID[iCall].Octets()
                                           : line.CallLinkageID[iCall].Octets();
}

std::list<GLOBALCALL_CLIST_ENTRY>::iterator FindCallData(std::span<const std::uint8_t> key) {
  return std::find_if(Core().globalcall_clist_all_nodes.begin(),
                      Core().globalcall_clist_all_nodes.end(),
                      [key](const GLOBALCALL_CLIST_ENTRY& record) {
                        // A record holds its key in CallLinkageID even when the key came from a
                        // CallID.
                        return std::ranges::equal(record.CallLinkageID.Octets(), key);
                      });
}

}  // namespace korvane::provider
