// The error handling in force. At every moment of a run exactly one is in force; a later
// one replaces the earlier one. The run sets it between phases; the report's output and
// the cumulative table read and set it where the printer and ZAVIVO.DAT are handled.
#pragma once

namespace vortalux {

// The failures that are tolerated on the spot (a missing exclusion list, old event list
// or old bulletin) are caught where they happen; what is left over ends the run by the
// handling below.
enum class Handling {
  common_exit,         // every failure: the common error exit
  file_error_display,  // 53, 75, 76: the file error display; other: common exit
  printer,             // printer codes: printing is switched off; other: common exit
  cumulative,          // 53 from opening ZAVIVO.DAT: resume; other: common exit
};

}  // namespace vortalux
