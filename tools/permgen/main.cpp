// permgen: turns the compact permission description into the compiled catalog's C++ tables.
//   permgen --out FILE.cpp [--grant GRANT.json]... MANIFEST.json...
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>

#include "description.h"
#include "emit.h"

namespace {

// Exit status 2 marks a command-line mistake, as against 1 for a bad description or failed write.
int usage() {
  std::cerr << "usage: permgen --out FILE.cpp [--grant GRANT.json]... MANIFEST.json...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path out_file;
  std::vector<std::filesystem::path> manifests;
  std::vector<std::filesystem::path> grants;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Both options need a following argument; a trailing "--out" with nothing after it falls
    // through to the "--" branch and prints usage. A repeated "--out" keeps the last path.
    if ((arg == "--out" || arg == "--grant") && i + 1 < argc) {
      (arg == "--out" ? out_file : grants.emplace_back()) = argv[++i];
    } else if (arg.starts_with("--")) {
      return usage();
    } else {
      manifests.emplace_back(arg);
    }
  }
  // An output path and at least one manifest are required; grants are optional.
  if (out_file.empty() || manifests.empty()) return usage();

  try {
    const auto description = permgen::read_description(manifests, grants);
    // The tables are built in memory first, so the output file is opened and truncated only after
    // reading and emitting have succeeded.
    std::ostringstream text;
    permgen::emit_tables(description, text);
    std::ofstream out(out_file, std::ios::binary | std::ios::trunc);
    out << text.str();
    // Flushing before checking the stream makes a failed write show up here rather than being lost
    // when the stream closes.
    if (!out.flush()) {
      std::cerr << "permgen: cannot write " << out_file << "\n";
      return 1;
    }
  } catch (const permgen::DescriptionError& e) {
    std::cerr << "permgen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
