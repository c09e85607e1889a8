// korvane_asn1c: the ASN.1 module compiler of the build.
//
//   korvane_asn1c --header-dir DIR --source-dir DIR [--import FILE]... [--table FILE]... FILE...
//       writes DIR/korvane/gen/<stem>.h and DIR/<stem>.cc for every FILE; a --table FILE
//       (*.optab) is the operation table named after its stem, whose named values go to
//       DIR/korvane/gen/<table stem>.h
//   korvane_asn1c --list-failures [--import FILE]... FILE...
//       prints every decode failure site of the modules in FILE with its code
//
// Files are rewritten only when their text changes, so the build does not recompile
// unchanged output.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string_view>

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

constexpr const char* kUsage =
    "usage: korvane_asn1c --header-dir DIR --source-dir DIR [--import FILE]... [--table FILE]...\n"
    "                     FILE...\n"
    "       korvane_asn1c --list-failures [--import FILE]... [--table FILE]... FILE...\n"
    "\n"
    "The ASN.1 module compiler of the build (docs/asn1-modules.md describes the module text).\n"
    "\n"
    "  --header-dir DIR  writes DIR/korvane/gen/<stem>.h for every module FILE\n"
    "  --source-dir DIR  writes DIR/<stem>.cc for every module FILE\n"
    "  --import FILE     a module whose types the module FILEs use, compiled elsewhere\n"
    "  --table FILE      an operation table (*.optab), named after its stem; writes its\n"
    "                    named values to DIR/korvane/gen/<stem>.h\n"
    "  --list-failures   prints every decode failure site of the modules with its code\n"
    "  --help, -h        prints this text\n"
    "\n"
    "Files are rewritten only when their text changes.\n"
    "Exit status: 0 done, 1 a module or file could not be read or compiled, 2 bad arguments.\n";

// Thrown for a command line the compiler cannot follow: exit status 2.
struct BadArguments : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace korvane::asn1c;
  bool list = false;
  std::string headerDir, sourceDir;
  std::vector<Input> inputs;
  std::vector<Input> tables;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
  }
  try {
    for (int i = 1; i < argc; ++i) {
      std::string arg = argv[i];
      auto value = [&]() -> std::string {
        if (i + 1 >= argc) throw BadArguments(arg + " needs a value");
        return argv[++i];
      };
      if (arg == "--list-failures") {
        list = true;
      } else if (arg == "--header-dir") {
        headerDir = value();
      } else if (arg == "--source-dir") {
        sourceDir = value();
      } else if (arg == "--import") {
        inputs.push_back({value(), "", false});
      } else if (arg == "--table") {
        tables.push_back({value(), "", false});
      } else if (!arg.empty() && arg[0] == '-') {
        throw BadArguments("unknown option " + arg);
      } else {
        inputs.push_back({arg, "", true});
      }
    }
    if (!list && (headerDir.empty() || sourceDir.empty())) {
      throw BadArguments("give --header-dir and --source-dir, or --list-failures");
    }
    for (Input& input : inputs) input.text = ReadFile(input.path);
    for (Input& table : tables) table.text = ReadFile(table.path);
    Compilation compilation(inputs, tables);
    if (list) {
      std::cout << compilation.FailureListing();
      return 0;
    }
    for (const GeneratedFile& g : compilation.Generate()) {
      WriteIfChanged(std::filesystem::path(headerDir) / g.headerPath, g.header);
      if (g.source.empty()) continue;
      std::filesystem::path src = std::filesystem::path(g.headerPath).filename();
      src.replace_extension(".cc");
      WriteIfChanged(std::filesystem::path(sourceDir) / src, g.source);
    }
    return 0;
  } catch (const BadArguments& e) {
    std::cerr << "korvane_asn1c: " << e.what() << " (see korvane_asn1c --help)\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
