#include "report/print_pages.h"

#include <algorithm>

#include "core/start_texts.h"
#include "report/fields.h"

namespace vortalux {

namespace {

constexpr size_t none = static_cast<size_t>(-1);
constexpr size_t print_columns = 80;

// The lines between two rules (or before the first, or after the last).
struct Block {
  size_t open_rule = none, begin = 0, end = 0, close_rule = none;
  bool gap = false;  // blank lines only: figures are apart there
};

// A run of lines placed together: on the current page when it fits, else on a new page
// that begins with `repeat`.
struct Unit {
  size_t first = 0, end = 0;
  std::vector<size_t> repeat = {};
  // Kept on one page with the units after it, up to the first that is not, when they
  // fit on a page together.
  bool keep_with_next = false;
  bool drop_at_top = false;  // left out where it would begin a page
  // A table's rows, or the first row of a block longer than a page: the blocks before it
  // in its figure are kept with it.
  bool first_row = false;
  bool row = false;          // a later row of such a block
  bool title = false;        // a block of one or two lines with more of its figure after it
};

std::vector<Block> blocks_of(const std::vector<LineShape>& lines) {
  std::vector<Block> blocks;
  size_t open = none, begin = 0;
  auto close = [&](size_t at, size_t close_rule) {
    Block b{open, begin, at, close_rule, false};
    // Nothing at all between two rules, or after the last one, is no block.
    if (b.begin == b.end && (b.close_rule == none || b.open_rule == none)) return;
    b.gap = b.begin < b.end && std::all_of(lines.begin() + static_cast<std::ptrdiff_t>(b.begin),
                                           lines.begin() + static_cast<std::ptrdiff_t>(b.end),
                                           [](const LineShape& l) { return l.kind == LineShape::blank; });
    blocks.push_back(b);
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != LineShape::rule) continue;
    close(i, i);
    open = i;
    begin = i + 1;
  }
  close(lines.size(), none);
  return blocks;
}

class Layout {
 public:
  Layout(const std::vector<LineShape>& lines, int page_lines)
      : lines_(lines), page_(std::max(page_lines, min_page_lines)) {}

  std::vector<PrintPage> pages() {
    std::vector<Block> blocks = blocks_of(lines_);
    for (size_t k = 0; k < blocks.size();) {
      if (blocks[k].gap) {
        for (size_t i = blocks[k].begin; i < blocks[k].end; ++i) {
          units_.push_back(Unit{.first = i, .end = i + 1, .drop_at_top = true});
        }
        ++k;
        continue;
      }
      size_t j = k;
      while (j < blocks.size() && !blocks[j].gap) ++j;
      add_figure(blocks, k, j);
      k = j;
    }
    // Each short block before a table's rows or a long block's first row is kept with
    // it, back to the figure's start or the table or long block before.
    bool chain = false;
    for (size_t u = units_.size(); u-- > 0;) {
      Unit& unit = units_[u];
      if (unit.first_row) {
        chain = true;
      } else if (unit.row || unit.drop_at_top) {
        chain = false;
      } else {
        unit.keep_with_next = chain || unit.title;
      }
    }
    place_all();
    return std::move(pages_);
  }

 private:
  int weight(size_t first, size_t end) const {
    int w = 0;
    for (size_t i = first; i < end; ++i) w += lines_[i].rows;
    return w;
  }
  int weight(const std::vector<size_t>& some) const {
    int w = 0;
    for (size_t i : some) w += lines_[i].rows;
    return w;
  }
  int weight(const Unit& u) const { return weight(u.first, u.end); }

  // Blocks k..j-1 (no gap among them) as units: the whole figure, or block by block.
  void add_figure(const std::vector<Block>& blocks, size_t k, size_t j) {
    auto start_of = [&](size_t b) { return blocks[b].open_rule != none ? blocks[b].open_rule : blocks[b].begin; };
    auto end_of = [&](size_t b) { return blocks[b].close_rule != none ? blocks[b].close_rule + 1 : blocks[b].end; };
    const size_t first = start_of(k), end = end_of(j - 1);
    if (weight(first, end) <= page_) {
      units_.push_back(Unit{.first = first, .end = end});
      return;
    }
    for (size_t b = k; b < j; ++b) {
      const Block& block = blocks[b];
      // Rows that follow the column heading (a block of that line alone between two
      // rules) are a table's: on a new page the heading comes first.
      std::vector<size_t> heading;
      if (b > k) {
        const Block& prev = blocks[b - 1];
        if (prev.end == prev.begin + 1 && lines_[prev.begin].kind == LineShape::column_heading &&
            prev.open_rule != none && prev.close_rule != none) {
          heading = {prev.open_rule, prev.begin, prev.close_rule};
        }
      }
      Unit unit{.first = b == k ? first : block.begin, .end = end_of(b)};
      if (!heading.empty()) {
        unit.repeat = heading;
      } else if (b > k && block.open_rule != none) {
        unit.repeat = {block.open_rule};
      }
      // A title, a caption or a heading goes with what follows it.
      unit.title = block.end - block.begin <= 2 && b + 1 < j;
      if (weight(unit) + weight(unit.repeat) <= page_) {
        unit.first_row = !heading.empty();
        units_.push_back(unit);
        continue;
      }
      // Longer than a page: row by row.
      size_t at = unit.first;
      for (size_t i = block.begin; i < block.end;) {
        size_t next = i + 1;
        while (!heading.empty() && next < block.end && lines_[next].kind == LineShape::row_overflow) ++next;
        Unit row{.first = at, .end = next == block.end ? unit.end : next};
        row.repeat = heading.empty() && at == unit.first ? unit.repeat : heading;
        (at == unit.first ? row.first_row : row.row) = true;
        units_.push_back(row);
        at = row.end;
        i = next;
      }
    }
  }

  void new_page(const std::vector<size_t>& repeat) {
    if (has_lines_) pages_.push_back(current_);
    current_ = PrintPage{.repeated = repeat};
    used_ = weight(repeat);
    has_lines_ = false;
  }
  void put(size_t first, size_t end) {
    if (!has_lines_) current_.first = first;
    current_.end = end;
    has_lines_ = true;
    used_ += weight(first, end);
  }

  void place_all() {
    for (size_t u = 0; u < units_.size(); ++u) {
      const Unit& unit = units_[u];
      const int w = weight(unit), repeat = weight(unit.repeat);
      if (unit.drop_at_top && (!has_lines_ || w > page_ - used_)) continue;
      int together = w;
      for (size_t v = u; v < units_.size() && units_[v].keep_with_next && v + 1 < units_.size(); ++v) {
        together += weight(units_[v + 1]);
      }
      const int room = page_ - used_;
      if (together <= room) {
        put(unit.first, unit.end);
      } else if (has_lines_ && together + repeat <= page_) {
        new_page(unit.repeat);
        put(unit.first, unit.end);
      } else if (w <= room) {
        put(unit.first, unit.end);
      } else if (w + repeat <= page_) {
        new_page(unit.repeat);
        put(unit.first, unit.end);
      } else {
        // More than a page by itself (a very long line among them): line by line, a line
        // longer than a page on a page of its own.
        for (size_t i = unit.first; i < unit.end; ++i) {
          if (has_lines_ && lines_[i].rows > page_ - used_) new_page(unit.repeat);
          put(i, i + 1);
        }
      }
    }
    if (has_lines_) pages_.push_back(current_);
  }

  const std::vector<LineShape>& lines_;
  const int page_;
  std::vector<Unit> units_;
  std::vector<PrintPage> pages_;
  PrintPage current_;
  int used_ = 0;
  bool has_lines_ = false;
};

}  // namespace

LineShape shape_of_line(std::string_view line) {
  LineShape shape;
  shape.rows = static_cast<uint16_t>(std::max<size_t>(1, (line.size() + print_columns - 1) / print_columns));
  if (line == start_texts::file_rule()) {
    shape.kind = LineShape::rule;
  } else if (line.find_first_not_of(' ') == std::string_view::npos) {
    shape.kind = LineShape::blank;
  } else if (line == user_table_heading) {
    shape.kind = LineShape::column_heading;
  } else if (line.size() > user_row_counts_column && line.find_first_not_of(' ') >= user_row_counts_column) {
    // A row whose name ran past the counts' column goes on at that column on a line of
    // its own.
    shape.kind = LineShape::row_overflow;
  }
  return shape;
}

std::vector<PrintPage> lay_out_pages(const std::vector<LineShape>& lines, int page_lines) {
  return Layout(lines, page_lines).pages();
}

}  // namespace vortalux
