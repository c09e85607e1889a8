// The Control Panel of this system: loads the applets of the plug-in directory and opens
// one of them as a double click on its icon does.
//
// The plug-in directory is the setting KORVANE_PLUGIN_DIR, else the installed plug-in
// directory beside the platform library (platform/install_layout.h). A "*.so" file there
// that carries the applet note (platform/file_version.h, read without loading the file) is
// a candidate; it is loaded only when platform::IsTrustedModulePath accepts it (not
// writable by group or others, owned by root or the caller, in such a folder), it exports
// CPlApplet and CPL_INIT answers non-zero. Its name and description are the texts its
// CPlLoadString gives for the ids of CPL_INQUIRE.
// Libraries stay loaded for the life of the process (Qt does not survive unloading).
// Main thread only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "korvane/cpl/cpl.h"

namespace korvane::control {

// The directory the launcher loads its applets from.
std::filesystem::path PluginDirectory();

struct Applet {
  std::string plugin;  // the plug-in's name: "qvrui" for libkorvane-qvrui.so
  std::filesystem::path file;
  int index = 0;  // within its plug-in
  applet::CPLINFO info{};
  std::string name, description;  // the texts info's ids name; empty when it has none
  applet::APPLET_PROC entry = nullptr;
};

class ControlPanel {
 public:
  ControlPanel() = default;
  // Sends CPL_STOP to every applet and CPL_EXIT to every plug-in.
  ~ControlPanel();
  ControlPanel(const ControlPanel&) = delete;
  ControlPanel& operator=(const ControlPanel&) = delete;

  // Loads the plug-ins of the directory (in name order) and asks each for its applets;
  // the files passed over and why go to *skipped.
  void Load(const std::filesystem::path& directory, std::vector<std::string>* skipped = nullptr);
  const std::vector<Applet>& applets() const { return applets_; }

  // The applet named "<plug-in>" (its first) or "<plug-in>:<index>"; null when none.
  const Applet* Find(const std::string& name) const;
  // CPL_DBLCLK for the applet; returns when the applet's window has closed.
  void Open(const Applet& applet) const;

 private:
  std::vector<Applet> applets_;
  std::vector<applet::APPLET_PROC> plugins_;
};

// The plug-in name of a file: "libkorvane-qvrui.so" gives "qvrui", "libfoo.so" "foo".
std::string PluginName(const std::filesystem::path& file);

}  // namespace korvane::control
