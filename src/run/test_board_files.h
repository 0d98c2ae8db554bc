// The board's files as the whole-run tests build them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vortalux {

// Each line followed by CR LF.
inline std::string crlf_lines(const std::vector<std::string>& ls) {
  std::string s;
  for (const auto& l : ls) s += l + "\r\n";
  return s;
}

// A file database of the named files with their download counts, in this order.
inline std::string file_database_of(const std::vector<std::pair<std::string, int>>& files) {
  std::string db(164, '\0');
  for (const auto& [name, count] : files) {
    std::string rec(162, '\0');
    rec[0] = static_cast<char>(name.size());
    rec.replace(1, name.size(), name);
    rec[146] = static_cast<char>(count);
    db += rec;
  }
  return db;
}

}  // namespace vortalux
