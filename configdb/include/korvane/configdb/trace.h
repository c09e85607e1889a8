// Debug lines of the configuration database layer. They go to a replaceable sink; by
// default nowhere (like debugger output with no debugger attached). Set the sink before
// threads start using record sets.
#pragma once

#include <functional>
#include <string_view>

namespace korvane::configdb {

using TraceSink = std::function<void(std::string_view line)>;

// Replaces the sink; an empty function drops the lines again.
void SetTraceSink(TraceSink sink);
void Trace(std::string_view line);

}  // namespace korvane::configdb
