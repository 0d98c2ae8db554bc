// The error handling in force. At every moment of a run exactly one is in force; a later
// one replaces the earlier one. The run sets it between phases and reads it when a
// failure ends the run.
#pragma once

namespace vortalux {

// The failures that are tolerated on the spot (a missing exclusion list, old event list
// or old bulletin, a refused printer, a missing ZAVIVO.DAT) are caught where they happen;
// what is left over ends the run by the handling below.
enum class Handling {
  common_exit,         // every failure: the common error exit
  file_error_display,  // 53, 75, 76: the file error display; other: common exit
};

}  // namespace vortalux
