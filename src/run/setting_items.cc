/*
 * Keeps one fixed table that ties each parameter item's number and name to the Settings member
 * holding its value, and answers lookups from it. Two small builders fill the rows, so a row has
 * either a text member or a number member set and the other null. Three items also carry a
 * condition that looks at counts or flags held by lower-numbered items, so those must already be
 * in the Settings passed in. Callers get views and pointers into the table itself, which lives as
 * long as the program and is never changed.
 */
#include "run/setting_items.h"

#include <array>

namespace vortalux {

namespace {

using S = Settings;

// Any nonzero count brings in item 13, while item 14 needs more than one: a count of 1 gives only
// the first line, 2 gives both, and -1 still gives the first.
bool has_header_1(const S& s) { return s.header_line_count != 0; }
bool has_header_2(const S& s) { return s.header_line_count > 1; }
bool has_filter(const S& s) { return s.has_download_filter != 0; }

constexpr SettingItem text(int n, const char* name, std::string S::*m, const char* meaning,
                           bool (*present)(const S&) = nullptr) {
  return SettingItem{n, name, m, nullptr, meaning, present};
}
// Takes no condition, so a number item counts as present whatever the settings hold.
constexpr SettingItem number(int n, const char* name, int16_t S::*m, const char* meaning) {
  return SettingItem{n, name, nullptr, m, meaning, nullptr};
}

// Row order matters: items 10 and 11 stand before 13, 14 and 33, whose conditions read them.
const std::array items = {
    text(1, "period_start", &S::period_start, "first day of the reporting period"),
    text(2, "period_end", &S::period_end, "last day of the reporting period"),
    text(3, "bbs_path", &S::bbs_path, "BBS folder: activity log, file database, bulletin"),
    text(4, "bulletin_number", &S::bulletin_number, "the bulletin is BULLETn.BBS"),
    text(5, "sysop_name", &S::sysop_name, "left out of the user lists"),
    text(6, "high_category_label", &S::high_category_label, "heading of the high category"),
    number(7, "show_details", &S::show_details, "show the log lines as they are read"),
    number(8, "exit_to_dos", &S::exit_to_dos, "0: start MENU.EXE at the end"),
    number(9, "show_quotes", &S::show_quotes, "quotes under the top performers"),
    number(10, "header_line_count", &S::header_line_count, "own header lines (0 to 2)"),
    number(11, "has_download_filter", &S::has_download_filter, "item 33 is read"),
    number(12, "run_second_module", &S::run_second_module, "start PLUMAX2.CHN after a run"),
    text(13, "header_line_1", &S::header_line_1, "first own header line", has_header_1),
    text(14, "header_line_2", &S::header_line_2, "second own header line", has_header_2),
    number(15, "excluded_user_count", &S::excluded_user_count, "names of DELOG3.LST left out"),
    number(16, "high_category", &S::high_category, "which count the high category ranks"),
    number(17, "show_high_caller", &S::show_high_caller, "top performer: calls"),
    number(18, "show_high_writer", &S::show_high_writer, "top performer: messages"),
    number(19, "show_high_uploader", &S::show_high_uploader, "top performer: uploads"),
    number(20, "show_high_downloader", &S::show_high_downloader, "top performer: downloads"),
    number(21, "show_high_dropper", &S::show_high_dropper, "top performer: carrier drops"),
    number(22, "show_dropper_list", &S::show_dropper_list, "list of carrier droppers"),
    number(23, "dropper_threshold", &S::dropper_threshold, "least drops that lists a dropper"),
    number(24, "show_system_stats", &S::show_system_stats, "call totals by speed"),
    number(25, "show_call_breakdown", &S::show_call_breakdown, "call shares by speed and week-day"),
    number(26, "show_popular_files", &S::show_popular_files, "popular files sections"),
    number(27, "show_bulletin_stats", &S::show_bulletin_stats, "bulletin readership"),
    number(28, "bulletin_group_count", &S::bulletin_group_count, "bulletins counted by groups"),
    number(29, "limit_user_list", &S::limit_user_list, "shorten the user table"),
    number(30, "user_list_limit", &S::user_list_limit, "rows of a shortened user table"),
    number(31, "show_cumulative_stats", &S::show_cumulative_stats, "table with ZAVIVO.DAT totals"),
    number(32, "print_copy", &S::print_copy, "print a copy of the bulletin"),
    text(33, "download_filter", &S::download_filter, "characters the downloads are filtered by", has_filter),
};

}  // namespace

std::span<const SettingItem> setting_items() { return items; }

// Compares whole names with case, by a linear search; an unknown or empty name gives null, so
// check the result before use.
const SettingItem* find_setting_item(std::string_view name) {
  for (const SettingItem& i : items) {
    if (name == i.name) return &i;
  }
  return nullptr;
}

// A null condition means the item is unconditional.
bool item_present(const SettingItem& item, const Settings& s) { return !item.present || item.present(s); }

std::string item_value_text(const SettingItem& item, const Settings& s) {
  // The member access binds tighter than +, so the quotes go around the setting's text.
  if (item.text) return "\"" + s.*item.text + "\"";
  // Reached only with a null text member, so the number member must be set here.
  return std::to_string(s.*item.value);
}

}  // namespace vortalux
