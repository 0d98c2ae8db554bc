#include "run/parameters.h"

#include <cstdio>

#include "core/item_reader.h"
#include "run/control.h"

namespace vortalux {

void read_parameters(RunState& run) {
  // The file is a few hundred bytes: it is read whole and closed before any item is taken.
  // A Ctrl-Z byte ends it, as in every DOS text file; a last text item without a line end
  // is accepted like a last number item.
  ItemReader in(read_whole_file(run.platform.fs, "\\PLUMO\\QZ.PRM"));
  // Each setting is assigned as soon as its item is read, so that a failure leaves the
  // earlier ones in place.
  Settings& s = run.settings;
  s.period_start = in.read_text();
  s.period_end = in.read_text();
  s.bbs_path = in.read_text();
  s.bulletin_number = in.read_text();
  s.sysop_name = in.read_text();
  s.high_category_label = in.read_text();
  s.show_details = in.read_number();
  s.exit_to_dos = in.read_number();
  s.show_quotes = in.read_number();
  s.header_line_count = in.read_number();
  s.has_download_filter = in.read_number();
  s.run_second_module = in.read_number();
  if (s.header_line_count != 0) s.header_line_1 = in.read_text();
  if (s.header_line_count > 1) s.header_line_2 = in.read_text();
  s.excluded_user_count = in.read_number();
  s.high_category = in.read_number();
  s.show_high_caller = in.read_number();
  s.show_high_writer = in.read_number();
  s.show_high_uploader = in.read_number();
  s.show_high_downloader = in.read_number();
  s.show_high_dropper = in.read_number();
  s.show_dropper_list = in.read_number();
  s.dropper_threshold = in.read_number();
  s.show_system_stats = in.read_number();
  s.show_call_breakdown = in.read_number();
  s.show_popular_files = in.read_number();
  s.show_bulletin_stats = in.read_number();
  s.bulletin_group_count = in.read_number();
  s.limit_user_list = in.read_number();
  s.user_list_limit = in.read_number();
  s.show_cumulative_stats = in.read_number();
  s.print_copy = in.read_number();
  if (s.has_download_filter != 0) s.download_filter = in.read_text();
}

namespace {

bool is_control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// The value as it can be shown on a terminal: control bytes as \xHH.
std::string shown(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (is_control(c)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// What in value DOS would refuse, or nothing.
std::string refused_part(const std::string& value, bool is_path) {
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (is_control(c)) {
      char hex[24];
      std::snprintf(hex, sizeof hex, "the control byte 0x%02X", static_cast<unsigned char>(c));
      return hex;
    }
    if (c == ':' && is_path && i == 1) continue;  // a drive letter
    if (std::string_view("*?\"<>|:").find(c) != std::string_view::npos) return std::string("'") + c + "'";
    if (!is_path && (c == '\\' || c == '/')) return std::string("the path separator '") + c + "'";
  }
  if (!is_path && value.find("..") != std::string::npos) return "\"..\"";
  return "";
}

void check_setting(const char* name, const std::string& value, bool is_path) {
  std::string part = refused_part(value, is_path);
  if (part.empty()) return;
  throw FailureWithMessage(code::path_file_access_error,
                           std::string("vortalux: error 75 (path or file access error): ") + name + " \"" +
                               shown(value) + "\" holds " + part +
                               ", which cannot be in a file name; the old bulletin is kept");
}

}  // namespace

void check_file_name_settings(const Settings& s) {
  check_setting("bbs_path", s.bbs_path, true);
  check_setting("bulletin_number", s.bulletin_number, false);
}

}  // namespace vortalux
