// korvane_asn1c: the ASN.1 module compiler of the build.
//
//   korvane_asn1c --header-dir DIR --source-dir DIR [--import FILE]... [--table FILE]... FILE...
//       writes DIR/korvane/gen/<stem>.h and DIR/<stem>.cc for every FILE; a --table FILE
//       (*.optab) is the operation table named after its stem
//   korvane_asn1c --list-failures [--import FILE]... FILE...
//       prints every decode failure site of the modules in FILE with its code
//
// Files are rewritten only when their text changes, so the build does not recompile
// unchanged output.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "compiler.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot read");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteIfChanged(const std::filesystem::path& path, const std::string& text) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream old;
    old << in.rdbuf();
    if (old.str() == text) return;
  }
  std::filesystem::create_directories(path.parent_path());
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error(tmp.string() + ": cannot write");
  }
  std::filesystem::rename(tmp, path);
}

int Usage() {
  std::cerr << "usage: korvane_asn1c (--list-failures | --header-dir DIR --source-dir DIR)"
               " [--import FILE]... [--table FILE]... FILE...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace korvane::asn1c;
  bool list = false;
  std::string headerDir, sourceDir;
  std::vector<Input> inputs;
  std::vector<Input> tables;
  try {
    for (int i = 1; i < argc; ++i) {
      std::string arg = argv[i];
      auto value = [&]() -> std::string {
        if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
        return argv[++i];
      };
      if (arg == "--list-failures") {
        list = true;
      } else if (arg == "--header-dir") {
        headerDir = value();
      } else if (arg == "--source-dir") {
        sourceDir = value();
      } else if (arg == "--import") {
        std::string path = value();
        inputs.push_back({path, ReadFile(path), false});
      } else if (arg == "--table") {
        std::string path = value();
        tables.push_back({path, ReadFile(path), false});
      } else if (!arg.empty() && arg[0] == '-') {
        return Usage();
      } else {
        inputs.push_back({arg, ReadFile(arg), true});
      }
    }
    if (!list && (headerDir.empty() || sourceDir.empty())) return Usage();
    Compilation compilation(inputs, tables);
    if (list) {
      std::cout << compilation.FailureListing();
      return 0;
    }
    for (const GeneratedFile& g : compilation.Generate()) {
      WriteIfChanged(std::filesystem::path(headerDir) / g.headerPath, g.header);
      std::filesystem::path src = std::filesystem::path(g.headerPath).filename();
      src.replace_extension(".cc");
      WriteIfChanged(std::filesystem::path(sourceDir) / src, g.source);
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
