// For the tests that run the built program on trees made by tools/make_demo_bbs.py: where
// the generator is, reading a file whole, and quoting for the shell.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Set by the build for the run tests.
#ifndef VORTALUX_SOURCE_DIR
#define VORTALUX_SOURCE_DIR ""
#endif
#ifndef VORTALUX_PYTHON
#define VORTALUX_PYTHON ""
#endif

namespace vortalux::test_programs {

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// s as one word for sh, in single quotes.
inline std::string shell_quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace vortalux::test_programs
