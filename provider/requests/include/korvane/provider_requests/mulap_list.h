// The appearances of a MULAP device that take part in one call: per call slot of a line, 20
// entries of up to 12 characters, each the EXT part of an SFR-format number (an empty entry
// starts with NUL). An index 0 .. 19 names an entry, kNoMulapEntry none.
//
// Each function first checks that line iLine exists and iCall is a call slot; otherwise it
// does nothing and gives its neutral result (add and remove kNoMulapEntry, is-in false,
// is-empty true). A number without an EXT part, or with one longer than 12 characters (it
// would not fit an entry, and a cut one could match another appearance), is never added,
// found or removed. Under the provider lock.
#pragma once

#include <cstddef>

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

inline constexpr std::size_t kNoMulapEntry = 20;

// One debug line per entry, while the debug output is on.
void C3_dump_aszMULAPconnectionList(tapi::DWORD iLine, tapi::DWORD iCall);
bool C3_is_aszMULAPconnectionList_empty(tapi::DWORD iLine, tapi::DWORD iCall);
bool C3_is_SFR_format_EXT_in_aszMULAPconnectionList(tapi::DWORD iLine, tapi::DWORD iCall,
                                                    const char* number);
// The entry holding the number's EXT part (the present one, else the first empty one, which
// receives it); kNoMulapEntry when the list is full or the number has no EXT part.
std::size_t C3_add_SFR_format_EXT_to_aszMULAPconnectionList(tapi::DWORD iLine, tapi::DWORD iCall,
                                                            const char* number);
// The first entry equal to the number's EXT part, now empty; kNoMulapEntry when none is.
std::size_t C3_remove_SFR_format_EXT_to_aszMULAPconnectionList(tapi::DWORD iLine, tapi::DWORD iCall,
                                                               const char* number);

}  // namespace korvane::provider
