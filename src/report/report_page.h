// The report's figures as one self-contained HTML5 page: inline CSS and SVG charts, no
// script, the bulletin's sections in the bulletin's order.
#pragma once

#include <string>

#include "report/figures.h"

namespace vortalux {

// The page, UTF-8.
std::string report_page(const ReportFigures& fig);

}  // namespace vortalux
