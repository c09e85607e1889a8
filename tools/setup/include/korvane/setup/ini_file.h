// Reading one value of an initialisation file ("[Section]" lines and "name=value" lines) the
// way the system's reader does: section and value names compared without regard to ASCII
// letter case, the first section of the name searched, blanks around names and values
// dropped, one pair of matching quotes around a value removed, the value cut to fit a
// buffer of `bufferSize` characters with its terminating zero. A missing section or value
// gives the fallback.
//
// Plain functions; safe from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane::setup {

inline constexpr std::size_t kIniBufferSize = 260;

std::string ReadIniValue(std::string_view text, std::string_view section, std::string_view name,
                         std::string_view fallback, std::size_t bufferSize = kIniBufferSize);

}  // namespace korvane::setup
