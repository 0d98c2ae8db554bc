// What the fuzz targets share: a fixed set of valid settings, the checks that turn a
// broken promise into a finding, and the split of one input into the files of a drive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/run_state.h"

namespace vortalux::fuzz {

// The settings of the demo board: period 11/01/26 to 11/30/26, \BBS, bulletin 1, every
// section on, details and the printed copy on.
Settings board_settings();

// A finding: prints what was broken and aborts, so that libFuzzer keeps the input.
[[noreturn]] void finding(const char* what);
inline void require(bool ok, const char* what) {
  if (!ok) finding(what);
}

inline std::string bytes(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Splits the input at every occurrence of part_separator.
inline constexpr std::string_view part_separator = "\n=====\n";
std::vector<std::string> split_parts(std::string_view input);

// A bulletin as only a completed report leaves it: the form feed line first, the closing
// rule last.
bool is_complete_bulletin(std::string_view text);

}  // namespace vortalux::fuzz
