// The report's figures as one JSON object (the schema is docs/json-format.md).
#pragma once

#include <string>

#include "report/figures.h"

namespace vortalux {

// Readers of a format version read every later minor version of it: a minor version adds
// members and changes none.
inline constexpr int json_format_version = 1;
inline constexpr int json_format_minor_version = 1;

// The JSON text, UTF-8, ending with a line end.
std::string report_json(const ReportFigures& fig);

}  // namespace vortalux
