// The form registry files had before they became REGEDIT4 text; still read, never written:
//
//   KORVANE-REGISTRY 1
//   [Software\Korvane\QVR]
//   IP_ADDRESS=1:3139322E3136382E302E3100
//
// One "[path]" line per key, relative to the file's root (the root itself is "[]"),
// followed by one "name=type:hex-bytes" line per value. Path segments and value names hold
// %XX for every byte outside '!'..'~' and for '%', '=', '[', ']' and '\'. Only this system
// wrote the form, so any fault in a file refuses all of it.
#pragma once

#include <memory>
#include <string_view>

#include "registry_tree.h"

namespace korvane::platform {

// True when the text starts with the form's first line.
bool IsOldFormRegistryText(std::string_view text);

// Null when the text is not of the form or has a fault.
std::unique_ptr<RegistryNode> ReadOldFormRegistryText(std::string_view text);

}  // namespace korvane::platform
