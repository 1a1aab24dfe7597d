// Turns a file into a C++ source defining `const std::string_view <symbol>` in a namespace, so
// that scripts and data stay real files in the tree and reach the executable unchanged.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "common/c_literal.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: embed <input> <output.cpp> <namespace> <symbol>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "embed: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string out = "// Generated from " + std::string(argv[1]) + "; do not edit.\n#include <string_view>\n";
  out += "namespace " + std::string(argv[3]) + " {\nextern const std::string_view " + argv[4] + ";\n";
  out += "static const char data_[] =\n" + qs::tools::c_literal(bytes, 64) + ";\n";
  out += "const std::string_view " + std::string(argv[4]) + "{data_, sizeof data_ - 1};\n}\n";
  std::ofstream o(argv[2], std::ios::binary);
  o << out;
  return o ? 0 : 1;
}
