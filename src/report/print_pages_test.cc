#include "report/print_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/devices.h"
#include "testing/memory_file_system.h"
#include "report/bulletin_file.h"
#include "report/fields.h"

namespace vortalux {
namespace {

const std::string rule(76, '-');

std::vector<LineShape> shapes(const std::vector<std::string>& lines) {
  std::vector<LineShape> out;
  for (const auto& l : lines) out.push_back(shape_of_line(l));
  return out;
}

// n text lines named prefix1..prefixN.
std::vector<std::string> rows(const std::string& prefix, int n) {
  std::vector<std::string> out;
  for (int i = 1; i <= n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The pages as text: the printed lines of each page, repeated ones marked with "*".
std::vector<std::vector<std::string>> printed(const std::vector<std::string>& lines, const std::vector<PrintPage>& pages) {
  std::vector<std::vector<std::string>> out;
  for (const PrintPage& p : pages) {
    out.emplace_back();
    for (size_t r : p.repeated) out.back().push_back("*" + lines[r]);
    for (size_t i = p.first; i < p.end; ++i) out.back().push_back(lines[i]);
  }
  return out;
}

TEST(LineShapes, KindsAndPrintedRows) {
  struct Case {
    std::string line;
    LineShape shape;
  } cases[] = {
      {rule, {LineShape::rule, 1}},
      {std::string(75, '-'), {LineShape::text, 1}},
      {"", {LineShape::blank, 1}},
      {"   ", {LineShape::blank, 1}},
      {std::string(user_table_heading), {LineShape::column_heading, 1}},
      {std::string(28, ' ') + "  5         -        -       -          -", {LineShape::row_overflow, 1}},
      {std::string(27, ' ') + "x", {LineShape::text, 1}},
      {std::string(80, 'x'), {LineShape::text, 1}},
      {std::string(81, 'x'), {LineShape::text, 2}},
      {std::string(255, 'x'), {LineShape::text, 4}},
  };
  for (const auto& c : cases) EXPECT_EQ(shape_of_line(c.line), c.shape) << c.line;
}

TEST(PageLayout, AFigureThatDoesNotFitTheRestOfThePageStartsANewOne) {
  // Two figures apart by a blank line: the second (12 lines) does not fit the 10 lines
  // left after the first on a page of 20, and goes whole onto page 2; the blank line that
  // would begin page 2 is left out.
  std::vector<std::string> lines = std::vector<std::string>{rule} + rows("a", 8) + std::vector<std::string>{rule, " ", rule} +
                                   rows("b", 4) + std::vector<std::string>{rule} + rows("c", 5) +
                                   std::vector<std::string>{rule};
  std::vector<PrintPage> pages = lay_out_pages(shapes(lines), 20);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0], (PrintPage{{}, 0, 11}));
  EXPECT_EQ(pages[1], (PrintPage{{}, 11, lines.size()}));
  // Once the first figure leaves room, the blank line stays where it is.
  pages = lay_out_pages(shapes(lines), 24);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], (PrintPage{{}, 0, lines.size()}));
}

TEST(PageLayout, InAFigureLongerThanAPageEachBlockStaysWhole) {
  // One figure of 3 blocks (6 + 6 + 6 lines and 4 rules) on pages of 12: each block whole,
  // a block continued on a new page under its opening rule printed again.
  std::vector<std::string> lines = std::vector<std::string>{rule} + rows("a", 6) + std::vector<std::string>{rule} +
                                   rows("b", 6) + std::vector<std::string>{rule} + rows("c", 6) +
                                   std::vector<std::string>{rule};
  auto pages = printed(lines, lay_out_pages(shapes(lines), 12));
  std::vector<std::vector<std::string>> expected = {
      std::vector<std::string>{rule} + rows("a", 6) + std::vector<std::string>{rule},
      std::vector<std::string>{"*" + rule} + rows("b", 6) + std::vector<std::string>{rule},
      std::vector<std::string>{"*" + rule} + rows("c", 6) + std::vector<std::string>{rule},
  };
  EXPECT_EQ(pages, expected);
}

TEST(PageLayout, ALongBlockBreaksBetweenRowsAndBeginsWithItsTitle) {
  // Seven lines, a title block, then a list of 25 rows, as one figure. The list begins on
  // the page where its title and first row fit after the lines before them; otherwise the
  // title moves to a new page with it.
  std::vector<std::string> lines = rows("x", 7) + std::vector<std::string>{rule, " "} + rows("t", 2) +
                                   std::vector<std::string>{rule} + rows("r", 25) + std::vector<std::string>{rule};
  auto r = [](int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back("r" + std::to_string(i));
    return out;
  };
  const std::vector<std::string> title = std::vector<std::string>{" "} + rows("t", 2) + std::vector<std::string>{rule};
  std::vector<std::vector<std::string>> on_12 = {
      rows("x", 7) + std::vector<std::string>{rule},
      std::vector<std::string>{"*" + rule} + title + r(1, 7),
      r(8, 19),
      r(20, 25) + std::vector<std::string>{rule},
  };
  EXPECT_EQ(printed(lines, lay_out_pages(shapes(lines), 12)), on_12);
  std::vector<std::vector<std::string>> on_14 = {
      rows("x", 7) + std::vector<std::string>{rule} + title + r(1, 2),
      r(3, 16),
      r(17, 25) + std::vector<std::string>{rule},
  };
  EXPECT_EQ(printed(lines, lay_out_pages(shapes(lines), 14)), on_14);
}

TEST(PageLayout, AUserTableIsHeadedOnEveryPageAndItsRowsAreNeverCut) {
  const std::string heading(user_table_heading);
  const std::string title = "                    [ Calls selected as high category ]";
  const std::string overflow = std::string(28, ' ') + "  7        -        -       -          -";
  std::vector<std::string> table_rows;
  for (int i = 1; i <= 30; ++i) {
    table_rows.push_back("  " + std::to_string(i) + " - USER " + std::to_string(i));
    if (i % 7 == 0) {
      table_rows.back() += " WITH A VERY LONG NAME";
      table_rows.push_back(overflow);
    }
  }
  std::vector<std::string> lines = rows("p", 9) + std::vector<std::string>{rule, " ", rule, title, rule, heading, rule} +
                                   table_rows + std::vector<std::string>{rule};
  for (int page_lines : {10, 11, 12, 15, 20, 66}) {
    SCOPED_TRACE("page of " + std::to_string(page_lines));
    std::vector<PrintPage> layout = lay_out_pages(shapes(lines), page_lines);
    auto pages = printed(lines, layout);
    ASSERT_GE(pages.size(), 1u);
    size_t seen_rows = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
      ASSERT_LE(pages[p].size(), static_cast<size_t>(page_lines));
      bool has_rows = false, headed = false;
      for (size_t k = 0; k < pages[p].size(); ++k) {
        const std::string& l = pages[p][k];
        if (l == heading || l == "*" + heading) headed = true;
        if (l.find(" - USER ") != std::string::npos) {
          has_rows = true;
          ++seen_rows;
          EXPECT_TRUE(headed) << "page " << p + 1 << ": " << l;
        }
        if (l == overflow) {
          EXPECT_NE(pages[p][k - 1].find("LONG NAME"), std::string::npos) << "page " << p + 1;
        }
      }
      // A page that continues the table opens with its heading between two rules.
      if (has_rows && pages[p][0][0] == '*') {
        EXPECT_EQ(std::vector<std::string>(pages[p].begin(), pages[p].begin() + 3),
                  (std::vector<std::string>{"*" + rule, "*" + heading, "*" + rule}));
      }
    }
    EXPECT_EQ(seen_rows, 30u);
    // The title never ends a page without the heading and the first row after it.
    for (const auto& page : pages) {
      if (std::find(page.begin(), page.end(), title) != page.end()) {
        EXPECT_NE(std::find(page.begin(), page.end(), "  1 - USER 1"), page.end());
      }
    }
  }
}

TEST(PageLayout, LongLinesTakeTheirPrintedRows) {
  // Four lines of 200 columns take 3 printed lines each: 12 in all, on pages of 10 they
  // come 3 and 1 to a page (one figure longer than a page, no rule: line by line).
  std::vector<std::string> lines(4, std::string(200, 'w'));
  std::vector<PrintPage> pages = lay_out_pages(shapes(lines), 10);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0], (PrintPage{{}, 0, 3}));
  EXPECT_EQ(pages[1], (PrintPage{{}, 3, 4}));
}

TEST(PageLayout, PagesBelowTheLeastAreTheLeast) {
  std::vector<std::string> lines = rows("n", 25);
  EXPECT_EQ(lay_out_pages(shapes(lines), 1), lay_out_pages(shapes(lines), min_page_lines));
  EXPECT_TRUE(lay_out_pages({}, 66).empty());
}

// The copy handed over is laid out in pages of the report's page length for a queue that
// takes pages, and goes unchanged to one that takes the bulletin's bytes; the job keeps its
// title either way.
TEST(PrintedCopy, HandedOverInPagesOrAsItsBytes) {
  std::string text;
  for (const std::string& l : std::vector<std::string>{rule} + rows("a", 8) + std::vector<std::string>{rule, " ", rule} +
                                  rows("b", 6) + std::vector<std::string>{rule}) {
    text += l + "\r\n";
  }
  for (bool raw : {false, true}) {
    SCOPED_TRACE(raw ? "raw" : "in pages");
    MemoryFileSystem fs;
    fs.add_dir("\\BBS");
    FakePrinter printer;
    printer.raw = raw;
    ReportOutput out;
    out.page_lines = 12;
    out.print_job = std::make_unique<PrintJob>(fs, "\\BBS\\BULLET1.$PR");
    out.print_job->set_title("BULLET1.BBS 11/01/26-11/30/26");
    out.print_job->append(text);
    EXPECT_TRUE(hand_over_printed_copy(out, printer));
    EXPECT_EQ(printer.titles, std::vector<std::string>{"BULLET1.BBS 11/01/26-11/30/26"});
    EXPECT_EQ(printer.printed, text);
    // Two figures of 10 and 8 lines and the blank line between them: one page each.
    std::string paged;
    for (const std::string& l : std::vector<std::string>{rule} + rows("a", 8) + std::vector<std::string>{rule}) {
      paged += l + "\r\n";
    }
    paged += " \r\f";
    for (const std::string& l : std::vector<std::string>{rule} + rows("b", 6)) paged += l + "\r\n";
    paged += rule + "\r\f";
    EXPECT_EQ(printer.paged, raw ? "" : paged);
  }
}

}  // namespace
}  // namespace vortalux
