// The printed copy's pages: where the bulletin's lines break into pages of a fixed number
// of lines, so that a block between two rules that fits on a page is never cut, a longer
// block breaks between its rows, and a continued user table is headed on every page.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/print_job.h"

namespace vortalux {

// What the page layout needs to know of one line of the copy.
struct LineShape {
  enum Kind : uint8_t {
    text,
    blank,           // blanks only, or nothing
    rule,            // the rule line
    column_heading,  // the user table's column heading
    row_overflow,    // a table row's counts, on a line of their own after a long name
  };
  Kind kind = text;
  // How many printed lines it takes: a line longer than 80 columns runs on to the next
  // printed line, as on the screen.
  uint16_t rows = 1;
  bool operator==(const LineShape&) const = default;
};

LineShape shape_of_line(std::string_view line);

// The copy's pages of page_lines printed lines each (min_page_lines to max_page_lines):
// - the lines are grouped into blocks at the rules; blocks that follow each other rule to
//   rule make up a figure, and figures are apart where only blank lines stand between
//   two rules;
// - a figure that fits on a page is printed whole on one page, on a new one when the rest
//   of the current page is too short;
// - in a longer figure each block that fits on a page is printed whole, and a block
//   continued on a new page has its opening rule printed again above it; a block longer
//   than a page breaks between its rows; it and a table begin where their first row fits
//   together with the blocks before them in the figure (title and heading), and a block of one
//   or two lines (a title, a caption, a column heading) is kept with the block after it;
// - the rows of the user table and of the cumulative table follow their column heading,
//   printed again with its two rules at the top of every page they continue on; a row
//   that carries its counts on a second line is never cut;
// - blank lines between figures that would begin a page are left out.
inline constexpr int min_page_lines = 10;
inline constexpr int max_page_lines = 9999;
std::vector<PrintPage> lay_out_pages(const std::vector<LineShape>& lines, int page_lines);

}  // namespace vortalux
