// What the collation's tests (and the run's tests of the passes) build their cases from:
// an event list's bytes and the screen rows the passes leave.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vortalux::collation_test {

inline const std::string log3_path = "\\PLUMO\\LOG3.LST";
inline const std::string rule(76, '\xC4');

// The lines, each with its CR LF.
inline std::string event_list(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// A screen row of 80 characters with the given texts at their columns.
inline std::string row(const std::vector<std::pair<int, std::string>>& parts) {
  std::string r(80, ' ');
  for (const auto& [col, text] : parts) r.replace(static_cast<size_t>(col - 1), text.size(), text);
  return r;
}

}  // namespace vortalux::collation_test
