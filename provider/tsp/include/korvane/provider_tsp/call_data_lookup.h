// The record of globalcall_clist_all_nodes that holds a call slot's call data: its key is the
// slot's CallLinkageID when the slot has one, else its CallID; the first record from the
// head whose key has the same length and octets matches.
//
// Thread rules: under the provider lock; the iterator is valid until the list changes.
#pragma once

#include <cstdint>
#include <list>
#include <span>

#include "korvane/provider/call_data_list.h"
#include "korvane/provider/line_structure.h"

namespace korvane::provider {

std::span<const std::uint8_t> CallDataKeyOf(const LINE_STRUCTURE& line, tapi::DWORD iCall);

// globalcall_clist_all_nodes.end() when none matches.
std::list<GLOBALCALL_CLIST_ENTRY>::iterator FindCallData(std::span<const std::uint8_t> key);

}  // namespace korvane::provider
