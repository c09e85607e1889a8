// A plug-in without the applet note that leaves a mark when it is loaded: the launcher must
// pass it over without loading it, even though it has the entry point.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

[[gnu::constructor]] void MarkLoaded() {
  if (const char* root = std::getenv("KORVANE_ROOT")) std::ofstream(std::string(root) + "/loaded");
}

}  // namespace

extern "C" std::int32_t CPlApplet(void*, std::uint32_t, std::intptr_t, std::intptr_t) { return 1; }
