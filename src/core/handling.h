// The error handling in force. At every moment of a run exactly one is in force; a later
// one replaces the earlier one. The run sets it between phases; the report's output and
// the cumulative table read and set it where the printer and ZAVIVO.DAT are handled.
#pragma once

namespace vortalux {

enum class Handling {
  common_exit,         // every failure: the common error exit
  exclusion_list,      // 53: nobody is excluded; other: common exit
  deletion,            // 53: resume; other: common exit
  file_error_display,  // 53, 75, 76: the file error display; other: common exit
  bulletin,            // 53 from the old bulletin: resume; other: common exit
  printer,             // printer codes: printing is switched off; other: common exit
  cumulative,          // 53 from opening ZAVIVO.DAT: resume; other: common exit
};

// The suite's own folder at the root of the drive.
inline constexpr const char* plumo_dir = "\\PLUMO";

}  // namespace vortalux
