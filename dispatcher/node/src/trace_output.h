// One debugger line of the dispatcher's traces, made of parts. A line that cannot be
// written is the warning "Error on Trace-Output" instead.
#pragma once

#include <initializer_list>
#include <string_view>

namespace korvane::dispatcher {

void WriteTraceLine(std::initializer_list<std::string_view> parts);

}  // namespace korvane::dispatcher
