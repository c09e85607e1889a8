/*
 * Finds applet libraries in a directory, loads them and drives each through its one entry point by
 * message number. Load fills two lists, applets and entry points; Find searches the first and the
 * destructor walks both for the closing messages. Find hands out pointers into the applet list, so
 * they hold only while the panel lives and Load is not called again.
 */
#include "korvane/control/control_panel.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>

#include "korvane/platform/com.h"
#include "korvane/platform/file_version.h"
#include "korvane/platform/install_layout.h"

namespace korvane::control {
namespace {

using applet::APPLET_PROC;
using applet::LPARAM;

// A missing loader, a negative id or a result of zero or less gives an empty text. The sign is
// tested before the cast, which would turn -1 into 4294967295.
std::string TextOf(applet::LOADSTRING_PROC texts, int id) {
  char text[256];
  if (texts == nullptr || id < 0 || texts(static_cast<applet::UINT>(id), text, sizeof text) <= 0) {
    return {};
  }
  return text;
}

}  // namespace

std::filesystem::path PluginDirectory() {
  const char* setting = std::getenv("KORVANE_PLUGIN_DIR");
  return setting != nullptr && *setting != 0 ? std::filesystem::path(setting)
                                             : platform::InstalledLayout().plugins;
}

std::string PluginName(const std::filesystem::path& file) {
  std::string name = file.stem().string();
  // The longer prefix is tried first; with "lib" first, libkorvane-qvrui would become
  // korvane-qvrui.
  for (const char* prefix : {"libkorvane-", "lib"}) {
    if (name.rfind(prefix, 0) == 0) return name.substr(std::char_traits<char>::length(prefix));
  }
  return name;
}

ControlPanel::~ControlPanel() {
  // Every applet is stopped before the first plug-in exits, since several applets may share one
  // entry point.
  for (const Applet& each : applets_) {
    each.entry(nullptr, applet::CPL_STOP, each.index, each.info.lData);
  }
  for (APPLET_PROC entry : plugins_) entry(nullptr, applet::CPL_EXIT, 0, 0);
}

void ControlPanel::Load(const std::filesystem::path& directory, std::vector<std::string>* skipped) {
  auto skip = [skipped](const std::filesystem::path& file, const char* why) {
    if (skipped != nullptr) skipped->push_back(file.string() + ": " + why);
  };
  std::vector<std::filesystem::path> files;
  // A directory that cannot be opened sets error and yields an empty range, so Load ends with no
  // applets and nothing in skipped.
  std::error_code error;
  // Only the applets: the other plug-ins of the folder are never loaded here.
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    if (entry.path().extension() == ".so" && platform::HasAppletNote(entry.path())) {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());

  for (const std::filesystem::path& file : files) {
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    if (error || !platform::IsTrustedModulePath(absolute)) {
      skip(file, "not a trusted library path");
      continue;
    }
    // RTLD_NOW makes an unresolved function fail here rather than at a later call; RTLD_LOCAL
    // keeps one plug-in's symbols out of the lookups of the next.
    void* handle = ::dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      skip(file, "cannot be loaded");
      continue;
    }
    auto entry = reinterpret_cast<APPLET_PROC>(::dlsym(handle, applet::kAppletEntryName));
    if (entry == nullptr) {
      skip(file, "no CPlApplet");
      continue;
    }
    if (entry(nullptr, applet::CPL_INIT, 0, 0) == 0) {
      skip(file, "refused CPL_INIT");
      continue;
    }
    // Recorded before the count is asked, so a plug-in with no applets still gets CPL_EXIT, while
    // one that refused CPL_INIT does not.
    plugins_.push_back(entry);
    const auto texts =
        reinterpret_cast<applet::LOADSTRING_PROC>(::dlsym(handle, applet::kAppletStringsEntryName));
    const applet::LONG count = entry(nullptr, applet::CPL_GETCOUNT, 0, 0);
    for (int index = 0; index < count; ++index) {
      Applet found;
      found.plugin = PluginName(file);
      found.file = absolute;
      found.index = index;
      found.entry = entry;
      // The applet fills info through the pointer in lParam2, so this must precede the two text
      // lookups that use its ids.
      entry(nullptr, applet::CPL_INQUIRE, index, reinterpret_cast<LPARAM>(&found.info));
      found.name = TextOf(texts, found.info.idName);
      found.description = TextOf(texts, found.info.idInfo);
      applets_.push_back(found);
    }
  }
}

const Applet* ControlPanel::Find(const std::string& name) const {
  const std::size_t colon = name.find(':');
  const std::string plugin = name.substr(0, colon);
  int index = 0;
  if (colon != std::string::npos) {
    const std::string digits = name.substr(colon + 1);
    // At most four digits keeps stoi within 9999, so it cannot overflow; "qvrui:12" gives plug-in
    // qvrui and index 12.
    if (digits.empty() || digits.size() > 4 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return nullptr;
    }
    index = std::stoi(digits);
  }
  for (const Applet& each : applets_) {
    if (each.plugin == plugin && each.index == index) return &each;
  }
  return nullptr;
}

void ControlPanel::Open(const Applet& applet) const {
  applet.entry(nullptr, applet::CPL_DBLCLK, applet.index, applet.info.lData);
}

}  // namespace korvane::control
