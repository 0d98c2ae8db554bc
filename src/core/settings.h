// The run's settings, read once from the parameter file.
#pragma once

#include <cstdint>
#include <string>

namespace vortalux {

struct Settings {
  std::string period_start;
  std::string period_end;  // the end of the scan may move it back to the last date seen
  std::string bbs_path;
  std::string bulletin_number;
  std::string sysop_name;
  std::string high_category_label;
  int16_t show_details = 0;
  int16_t exit_to_dos = 0;
  int16_t show_quotes = 0;
  int16_t header_line_count = 0;
  int16_t has_download_filter = 0;
  int16_t run_second_module = 0;
  std::string header_line_1;
  std::string header_line_2;
  int16_t excluded_user_count = 0;
  int16_t high_category = 0;
  int16_t show_high_caller = 0;
  int16_t show_high_writer = 0;
  int16_t show_high_uploader = 0;
  int16_t show_high_downloader = 0;
  int16_t show_high_dropper = 0;
  int16_t show_dropper_list = 0;
  int16_t dropper_threshold = 0;
  int16_t show_system_stats = 0;
  int16_t show_call_breakdown = 0;
  int16_t show_popular_files = 0;
  int16_t show_bulletin_stats = 0;
  int16_t bulletin_group_count = 0;
  int16_t limit_user_list = 0;
  int16_t user_list_limit = 0;
  int16_t show_cumulative_stats = 0;
  int16_t print_copy = 0;  // switched off by the run when no copy can be printed
  std::string download_filter;
};

}  // namespace vortalux
