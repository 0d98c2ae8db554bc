// The fixed-width field forms of the bulletin's tables.
#pragma once

#include <string>
#include <string_view>

#include "report/number_text.h"

namespace vortalux {

// The column heading of the user table and of the cumulative table.
inline constexpr std::string_view user_table_heading =
    "  #   User                  Calls     Msgs     U/L     D/L     Drop CXR";
// Where a table row's counts begin (from 0): the calls field's column.
inline constexpr size_t user_row_counts_column = 28;

// The first n characters of s (all of s when it is shorter).
inline std::string first_chars(std::string_view s, size_t n) {
  return std::string(s.substr(0, n < s.size() ? n : s.size()));
}
// The last n characters of s (all of s when it is shorter).
inline std::string last_chars(std::string_view s, size_t n) {
  return std::string(n < s.size() ? s.substr(s.size() - n) : s);
}

// w blanks followed by the number text, cut to its last w characters: right-aligned, a
// wider number loses its leading digits.
inline std::string count_field(double v, size_t w) {
  return last_chars(std::string(w, ' ') + number_text(v), w);
}

// text followed by w copies of fill, cut to w characters.
inline std::string padded(std::string_view text, size_t w, char fill = ' ') {
  return first_chars(std::string(text) + std::string(w, fill), w);
}

// The name, a blank and dots, cut to 20 characters.
inline std::string name_field(std::string_view name) {
  return first_chars(std::string(name) + " " + std::string(19, '.'), 20);
}

}  // namespace vortalux
