// hlpc, the help compiler: help sources in, a help library file out, or a C++ source that holds
// the library's bytes. Errors go to stderr as "file:line: message" and fail the build.
//
//   hlpc [--require IDS] [--cpp SYMBOL] -o OUTPUT SOURCE...
//   IDS: panel ids and ranges the library must define, such as 1000,3000-3009,5000.
#include "helpmgr/compiler/source.h"
#include "helpmgr/helpfile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace pm::help;

struct Options {
  std::vector<uint32_t> required;
  std::string cppSymbol;
  std::string output;
  std::vector<std::string> sources;
};

std::optional<std::vector<uint32_t>> ParseIds(const std::string& text) {
  std::vector<uint32_t> ids;
  std::stringstream list(text);
  std::string item;
  while (std::getline(list, item, ',')) {
    unsigned long first = 0, last = 0;
    char dash = 0, extra = 0;
    int n = std::sscanf(item.c_str(), "%lu%c%lu%c", &first, &dash, &last, &extra);
    if (n == 1) last = first;
    if (!(n == 1 || (n == 3 && dash == '-')) || last < first || last > 0xFFFF) return std::nullopt;
    for (unsigned long id = first; id <= last; ++id) ids.push_back(static_cast<uint32_t>(id));
  }
  return ids;
}

std::optional<Options> ParseArguments(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "-o" && hasValue) {
      o.output = argv[++i];
    } else if (arg == "--cpp" && hasValue) {
      o.cppSymbol = argv[++i];
    } else if (arg == "--require" && hasValue) {
      std::optional<std::vector<uint32_t>> ids = ParseIds(argv[++i]);
      if (!ids) return std::nullopt;
      o.required = *ids;
    } else if (!arg.empty() && arg[0] != '-') {
      o.sources.push_back(arg);
    } else {
      return std::nullopt;
    }
  }
  if (o.output.empty() || o.sources.empty()) return std::nullopt;
  return o;
}

// The library's bytes as a C++ array, for a library built into a program.
std::string AsCpp(const std::string& symbol, const std::string& bytes) {
  std::string out = "// Made by hlpc from help sources: do not edit.\n#include <cstddef>\n\n";
  out += "extern const unsigned char " + symbol + "[];\nextern const size_t " + symbol + "Size;\n";
  out += "const unsigned char " + symbol + "[] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    out += (i % 16 == 0 ? "\n    " : " ") + std::to_string(static_cast<unsigned char>(bytes[i])) + ",";
  }
  out += "\n};\nconst size_t " + symbol + "Size = sizeof " + symbol + ";\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> options = ParseArguments(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: hlpc [--require IDS] [--cpp SYMBOL] -o OUTPUT SOURCE...\n");
    return 2;
  }
  std::vector<SourceFile> files;
  for (const std::string& path : options->sources) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
      return 1;
    }
    files.push_back({path, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())});
  }
  CompileResult result = CompileSources(files);
  for (Diagnostic& d : CheckRequiredPanels(result.library, options->required)) {
    d.path = options->output;
    result.errors.push_back(d);
  }
  for (const Diagnostic& d : result.errors) std::fprintf(stderr, "%s\n", d.Format().c_str());
  if (!result.errors.empty()) return 1;
  std::string bytes = WriteLibrary(result.library);
  if (!options->cppSymbol.empty()) bytes = AsCpp(options->cppSymbol, bytes);
  std::ofstream out(options->output, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) {
    std::fprintf(stderr, "%s: cannot be written\n", options->output.c_str());
    return 1;
  }
  return 0;
}
