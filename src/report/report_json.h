// The report's figures as one JSON object (the schema is docs/json-format.md).
#pragma once

#include <string>

#include "report/figures.h"

namespace vortalux {

inline constexpr int json_format_version = 1;

// The JSON text, UTF-8, ending with a line end.
std::string report_json(const ReportFigures& fig);

}  // namespace vortalux
