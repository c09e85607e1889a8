// The optional trace formatter library, libSkivlo3.so: it exports
//   extern "C" int Skivlo(const CSTA3V6::CSTAMsg* message, std::ostream* out);
// which writes its text of the message to out and returns non-zero when it formatted it.
// It is loaded once at device enumeration (optional_library.h says where from) and unloaded
// at shutdown; TraceCsta3Message calls it in trace library mode (csta_trace.h).
//
// Thread rules: any thread. A call into the library and the unload exclude each other, so
// the library is never unloaded under a running call.
#pragma once

#include <iosfwd>
#include <string_view>

#include "korvane/codec/entry_points.h"

namespace korvane::provider {

inline constexpr std::string_view kSkivloLibraryName = "libSkivlo3.so";
inline constexpr const char* kSkivloExportName = "Skivlo";

extern "C" {
using SkivloFunction = int (*)(const codec::CSTAMsg* message, std::ostream* out);
}

// Loads the library and resolves Skivlo; true when both worked (the library stays loaded
// when only the export is missing). With CSTA phase II (phase3Csta false) it loads nothing
// and returns true. Writes the load address to the debug output and as event 4001.
bool Skivlo_Load(bool phase3Csta);

// Unloads a loaded library; false when that fails (the handle stays). True without one.
bool Skivlo_UnLoad();

// Hands the message to the library: false when no Skivlo export is resolved or it declined.
bool SkivloFormat(const codec::CSTAMsg& message, std::ostream& out);

}  // namespace korvane::provider
