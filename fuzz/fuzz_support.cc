/*
 * Supplies the fuzz targets with one fixed configuration, a way to stop on a broken promise, and
 * two text helpers. A target takes the settings by value and may change its copy before a run. The
 * helpers work on plain bytes and keep no state between inputs.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

namespace vortalux::fuzz {

Settings board_settings() {
  Settings s;
  s.period_start = "11/01/26";
  s.period_end = "11/30/26";
  s.bbs_path = "\\BBS";
  s.bulletin_number = "1";
  s.sysop_name = "ELLA MARSH";
  s.high_category_label = "Calls";
  s.show_details = 1;
  s.exit_to_dos = 1;
  s.show_quotes = 1;
  s.header_line_count = 2;
  s.header_line_1 = "THE LANTERN ROOM BBS";
  s.header_line_2 = "Open 24 hours";
  s.excluded_user_count = 1;
  s.high_category = 1;
  s.show_high_caller = s.show_high_writer = s.show_high_uploader = 1;
  s.show_high_downloader = s.show_high_dropper = s.show_dropper_list = 1;
  s.dropper_threshold = 2;
  s.show_system_stats = s.show_call_breakdown = s.show_popular_files = 1;
  s.show_bulletin_stats = 1;
  s.bulletin_group_count = 2;
  s.user_list_limit = 10;
  s.show_cumulative_stats = 1;
  s.print_copy = 1;
  return s;
}

// Aborts instead of throwing, so that a catch block around a require in a target cannot swallow
// the finding.
void finding(const char* what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what);
  std::abort();
}

// There is always one part more than separators: empty input gives one empty part, and two
// separators in a row give an empty part between them.
std::vector<std::string> split_parts(std::string_view input) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    size_t at = input.find(part_separator, from);
    if (at == std::string_view::npos) break;
    parts.emplace_back(input.substr(from, at - from));
    from = at + part_separator.size();
  }
  parts.emplace_back(input.substr(from));
  return parts;
}

bool is_complete_bulletin(std::string_view text) {
  const std::string closing = std::string(76, '-') + "\r\n";
  // The size test must come before the subtraction: on a text shorter than the 78 bytes of the
  // closing rule the difference would wrap and substr would throw.
  return text.substr(0, 3) == "\f\r\n" && text.size() >= closing.size() &&
         text.substr(text.size() - closing.size()) == closing;
}

}  // namespace vortalux::fuzz
