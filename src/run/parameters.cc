#include "run/parameters.h"

#include <cstdio>
#include <memory>

#include "core/board_files.h"
#include "core/item_reader.h"
#include "platform/failure.h"
#include "run/period.h"
#include "run/setting_items.h"

namespace vortalux {

namespace {

// Whether the whole text is one decimal number as a number item writes it: blanks, a
// sign, digits with a point, an exponent. A number item of the file that is no number
// reads as 0; on the command line that is taken for a mistake.
bool is_number_text(std::string_view t) {
  size_t i = 0, n = t.size();
  while (i < n && t[i] == ' ') ++i;
  if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    size_t e = 0;
    while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++e;
    if (e == 0) return false;
  }
  while (i < n && t[i] == ' ') ++i;
  return i == n;
}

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

}  // namespace

std::string file_name_problem(const std::string& name, const std::string& value) {
  if (name != "bulletin_number" && name != "bbs_path") return "";
  std::string part = refused_part(value, name == "bbs_path");
  if (part.empty()) return "";
  return name + " \"" + shown(value) + "\" holds " + part + ", which cannot be in a file name";
}

void check_file_name_settings(const Settings& s) {
  for (const char* name : {"bbs_path", "bulletin_number"}) {
    const SettingItem* item = find_setting_item(name);
    std::string problem = file_name_problem(name, s.*item->text);
    if (problem.empty()) continue;
    Failure f(code::path_file_access_error, board_files::parameter_file);
    f.detail = "item " + std::to_string(item->number) + ", " + problem;
    throw f;
  }
}

void read_parameter_file(FileSystem& fs, Settings& s, int* items_read) {
  if (items_read) *items_read = 0;
  // The file is read a piece at a time, only as far as its items go: what follows the
  // last item (however much) is not read. A Ctrl-Z byte ends it, as in every DOS text
  // file; a last text item without a line end is accepted like a last number item. The
  // file is closed when the reading ends, however it ends.
  std::unique_ptr<InputFile> file = fs.open_read(board_files::parameter_file);
  ItemReader in(*file);
  // Each setting is assigned as soon as its item is read, so that a failure leaves the
  // earlier ones in place.
  for (const SettingItem& item : setting_items()) {
    if (!item_present(item, s)) continue;
    try {
      if (item.text) {
        s.*item.text = in.read_text();
      } else {
        s.*item.value = in.read_number();
      }
    } catch (Failure& f) {
      f.path = board_files::parameter_file;
      f.detail = "item " + std::to_string(item.number) + ", " + item.name;
      throw;
    }
    if (items_read) *items_read = item.number;
  }
}

std::string apply_setting(Settings& s, const std::string& name, const std::string& value) {
  const SettingItem* item = find_setting_item(name);
  if (!item) return "--set: no setting is called '" + name + "' (the names are in the manual page)";
  const std::string what = "--set " + name + "=" + value;
  // The value goes through the file's own item reader, as one line of the file.
  ItemReader in(value + "\r\n");
  try {
    if (item->text) {
      std::string t = value.empty() ? std::string() : in.read_text();
      if (!value.empty() && !in.at_end()) return what + ": more than one item (a text with a comma goes in double quotes)";
      if (std::string problem = file_name_problem(item->name, t); !problem.empty()) return what + ": " + problem;
      s.*item->text = t;
      return {};
    }
    if (!is_number_text(value)) return what + ": " + name + " takes a number";
    int16_t v = in.read_number();
    if (!in.at_end()) return what + ": more than one item";
    s.*item->value = v;
    return {};
  } catch (const Failure& f) {
    if (f.code == code::overflow) return what + ": outside -32768..32767";
    return what + ": not a value of the parameter file";
  }
}

std::string apply_options(Settings& s, const RunOptions& o, CalendarDate today) {
  for (const auto& [name, value] : o.sets) {
    if (std::string e = apply_setting(s, name, value); !e.empty()) return e;
  }
  if (!o.period.empty()) {
    PeriodChoice p = choose_period(o.period, today);
    if (!p.error.empty()) return p.error;
    s.period_start = p.start;
    s.period_end = p.end;
  }
  return {};
}

void read_parameters(RunState& run) {
  read_parameter_file(run.platform.fs, run.settings);
  // The options were checked before the run began (a problem is a usage error then).
  apply_options(run.settings, run.options, run.platform.clock.today());
  check_file_name_settings(run.settings);
}

}  // namespace vortalux
