/*
 * Defines the one process-wide list of GLOBALCALL_CLIST_ENTRY, empty at start.
 */
#include "korvane/provider/call_data_list.h"

namespace korvane::provider {

std::list<GLOBALCALL_CLIST_ENTRY> globalcall_clist_all_nodes;

}  // namespace korvane::provider
